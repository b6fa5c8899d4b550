/*
 * Exchanges a Meta user token for a long-lived one with a single GET to the Graph oauth endpoint.
 * It also reads access_token from token answers, both for this exchange and for the sign-in code
 * exchange.
 */
#include "backends/meta/long_lived_token.h"

#include "core/query_encoding.h"
#include "platform/json/json_record.h"

namespace vellomar {

QString accessTokenFrom(const QByteArray& body) {
    return JsonRecord::parse(body).string(QStringLiteral("access_token"));
}

std::optional<QString> longLivedToken(const MetaEndpoints& endpoints, const RequestSender& sender,
                                      const QString& token) {
    // The app secret goes in the query, so no request is made unless the Graph host may take
    // credentials and both app values are set.
    if (!endpoints.graphTakesCredentials() || endpoints.appId.isEmpty() || endpoints.appSecret.isEmpty()) {
        return std::nullopt;
    }
    HttpRequest request;
    request.url = (endpoints.graphBase() + QStringLiteral("/oauth/access_token?")).toUtf8() +
                  encodeQuery({{QStringLiteral("grant_type"), QStringLiteral("fb_exchange_token")},
                               {QStringLiteral("client_id"), endpoints.appId},
                               {QStringLiteral("client_secret"), endpoints.appSecret},
                               {QStringLiteral("fb_exchange_token"), token}});
    try {
        const HttpResponse response = sender.send(std::move(request));
        // Any status other than 200, even 201, yields nothing, and the body is not read.
        if (response.status != 200) {
            return std::nullopt;
        }
        // A body without a text access_token throws JsonDecodingError, which the catch below turns
        // into nothing.
        return accessTokenFrom(response.body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vellomar
