/*
 * Checks an Instagram access token by asking a Graph host's /me endpoint for the account id,
 * folding each outcome into accepted, refused or unreached. validate asks the Instagram Graph host
 * first and tries the Graph API host only when the first did not accept, so either host accepting
 * makes the token valid. Only two unreached hosts give a warning; any refusal gives expired.
 */
#include "core/services/instagram_token_check.h"

#include "core/query_encoding.h"
#include "platform/http/network_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace vellomar {

InstagramTokenCheck::InstagramTokenCheck(DeploymentSettings hosts, HttpClient http)
    : hosts_(std::move(hosts)), http_(http) {}

TokenInfo InstagramTokenCheck::validate(const QString& token) const {
    const TokenInfo valid{Platform::instagram, TokenStatus::ok, std::nullopt, QStringLiteral("Token valid")};
    const Answer instagram = ask(hosts_.instagramGraphHost + QStringLiteral("/me"), token);
    if (instagram == Answer::accepted) {
        return valid;
    }
    // Asked even when the first host was unreached, so a token that only the Graph API host
    // accepts still passes.
    const Answer graph = ask(hosts_.graphApiHost + QStringLiteral("/me"), token);
    if (graph == Answer::accepted) {
        return valid;
    }
    // Offline, nothing was said about the token: it stays in use, unchecked.
    if (instagram == Answer::unreached && graph == Answer::unreached) {
        return {Platform::instagram, TokenStatus::warning, std::nullopt, uncheckedMessage};
    }
    // Any refusal reads as expired, even when the other host was unreached: Instagram unreached
    // and Graph refused gives expired.
    return {Platform::instagram, TokenStatus::expired, std::nullopt,
            QStringLiteral("Token expired \u2014 reconnect in Settings")};
}

InstagramTokenCheck::Answer InstagramTokenCheck::ask(const QString& meAddress, const QString& token) const {
    const QUrl base(meAddress, QUrl::StrictMode);
    // A malformed or hostless address is refused before anything is sent, so the token never
    // leaves.
    if (!base.isValid() || base.host().isEmpty()) {
        return Answer::refused;
    }
    // The token only ever travels encrypted, or to a local test host.
    if (base.scheme() != QLatin1String("https") && !DeploymentSettings::isLocalTestHost(meAddress)) {
        return Answer::refused;
    }
    HttpRequest request;
    // Any query or fragment in the configured address is dropped and replaced by fields=id and the
    // token, in that order.
    request.url =
        base.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded).toUtf8() + '?' +
        encodeQuery({{QStringLiteral("fields"), QStringLiteral("id")}, {QStringLiteral("access_token"), token}});
    HttpResponse response;
    try {
        response = http_.send(request);
    } catch (const NetworkError&) {
        // Only a NetworkError counts as unreached; any other exception is a refusal and can lead
        // to expired.
        return Answer::unreached;
    } catch (...) {
        return Answer::refused;
    }
    // The status is not looked at: an answer naming the account means the token works.
    const QJsonDocument body = QJsonDocument::fromJson(response.body);
    // A non-JSON body, or an object without id such as an error reply, is a refusal.
    return body.isObject() && body.object().contains(QLatin1String("id")) ? Answer::accepted : Answer::refused;
}

}  // namespace vellomar
