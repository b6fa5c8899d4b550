/*
 * Fetches the user's Facebook Pages from the Graph accounts edge and returns the first one, with
 * its Page token. The user token goes into the query, so the call is refused while
 * graphTakesCredentials is false.
 */
#include "backends/meta/facebook_pages.h"

#include "core/errors/facebook_error.h"
#include "core/query_encoding.h"
#include "platform/json/json_record.h"

#include <QJsonArray>

namespace vellomar {

FacebookPage firstFacebookPage(const MetaEndpoints& endpoints, const RequestSender& sender, const QString& userToken) {
    if (!endpoints.graphTakesCredentials()) {
        throw FacebookError::apiError(QStringLiteral("Could not build accounts URL"));
    }
    HttpRequest request;
    request.url = (endpoints.graphBase() + QStringLiteral("/me/accounts?")).toUtf8() +
                  encodeQuery({{QStringLiteral("fields"), QStringLiteral("id,name,access_token,category")},
                               {QStringLiteral("access_token"), userToken}});
    const HttpResponse response = sender.send(std::move(request));
    // Only status 200 counts; any other status becomes an apiError that carries the number.
    if (response.status != 200) {
        throw FacebookError::apiError(QStringLiteral("Pages fetch failed (%1)").arg(response.status));
    }
    const QJsonValue data = JsonRecord::parse(response.body).members().value(QLatin1String("data"));
    // Anything but a list under "data" is a decoding error, not an empty result.
    if (!data.isArray()) {
        throw JsonDecodingError("\"data\" is not a list");
    }
    // Every Page must decode, even though only the first is used.
    std::vector<FacebookPage> pages;
    for (const QJsonValue& entry : data.toArray()) {
        if (!entry.isObject()) {
            throw JsonDecodingError("a Page is not an object");
        }
        const JsonRecord page(entry.toObject());
        pages.push_back({page.string(QStringLiteral("id")), page.string(QStringLiteral("name")),
                         page.string(QStringLiteral("access_token"))});
    }
    // An empty list is the only case that reaches noPages.
    if (pages.empty()) {
        throw FacebookError::noPages(QStringLiteral("No Facebook Pages found on this account"));
    }
    return pages.front();
}

}  // namespace vellomar
