#include "core/services/instagram_token_check.h"

#include "core/query_encoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace vellomar {

InstagramTokenCheck::InstagramTokenCheck(DeploymentSettings hosts, HttpClient http)
    : hosts_(std::move(hosts)), http_(http) {}

TokenInfo InstagramTokenCheck::validate(const QString& token) const {
    const bool valid = accepted(hosts_.instagramGraphHost + QStringLiteral("/me"), token) ||
                       accepted(hosts_.graphApiHost + QStringLiteral("/me"), token);
    if (valid) {
        return {Platform::instagram, TokenStatus::ok, std::nullopt, QStringLiteral("Token valid")};
    }
    return {Platform::instagram, TokenStatus::expired, std::nullopt,
            QStringLiteral("Token expired \u2014 reconnect in Settings")};
}

bool InstagramTokenCheck::accepted(const QString& meAddress, const QString& token) const {
    const QUrl base(meAddress, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty()) {
        return false;
    }
    // The token only ever travels encrypted, or to a local test host.
    if (base.scheme() != QLatin1String("https") && !DeploymentSettings::isLocalTestHost(meAddress)) {
        return false;
    }
    HttpRequest request;
    request.url = base.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded).toUtf8() +
                  '?' +
                  encodeQuery({{QStringLiteral("fields"), QStringLiteral("id")},
                               {QStringLiteral("access_token"), token}});
    try {
        const HttpResponse response = http_.send(request);
        // The status is not looked at: an answer naming the account means the token works.
        const QJsonDocument body = QJsonDocument::fromJson(response.body);
        return body.isObject() && body.object().contains(QLatin1String("id"));
    } catch (...) {
        return false;
    }
}

}  // namespace vellomar
