/*
 * Runs the Meta OAuth sign-in for Facebook or Instagram through one code path, with the
 * per-platform differences held in a static profile row. A caller makes a state with newState and
 * opens dialogURL in the browser. It then calls waitForCode with the same state, which polls the
 * relay until the code arrives, and finally exchangeCode, which turns the code into a user token.
 * The dialog and the exchange both build the redirect from the relay URL and the profile's
 * callback path, so the two always match.
 */
#include "backends/meta/meta_sign_in.h"

#include "backends/meta/long_lived_token.h"
#include "core/errors/facebook_error.h"
#include "core/errors/instagram_error.h"
#include "core/query_encoding.h"
#include "core/relay/relay_uploader.h"
#include "platform/json/json_record.h"
#include "platform/secret_redaction.h"

#include <QUuid>

namespace vellomar {

const MetaSignInProfile& MetaSignInProfile::facebook() {
    // Built once on first use and returned by reference; MetaSignIn keeps that reference.
    // Facebook's exchange is a POST with the secret before the redirect, and a refused exchange
    // names its status.
    static const MetaSignInProfile profile{
        Platform::facebook,
        "/fb/callback",
        "/fb/poll",
        "pages_show_list,pages_read_engagement,pages_manage_posts",
        "POST",
        true,
        true,
        "Could not build token exchange URL",
        [](const QString& payload) { return std::make_exception_ptr(FacebookError::apiError(payload)); },
        [] { return std::make_exception_ptr(FacebookError::oauthTimeout()); },
        [] { return std::make_exception_ptr(FacebookError::signInCancelled()); },
        [] { return std::make_exception_ptr(FacebookError::oauthCallbackMissing()); },
    };
    return profile;
}

const MetaSignInProfile& MetaSignInProfile::instagram() {
    // Instagram's exchange is a GET with the redirect before the secret, and its refusal text
    // carries no status.
    static const MetaSignInProfile profile{
        Platform::instagram,
        "/ig/callback",
        "/ig/poll",
        instagramOAuthScopes,
        "GET",
        false,
        false,
        "Invalid token endpoint URL",
        [](const QString& payload) { return std::make_exception_ptr(InstagramError::apiError(payload)); },
        [] { return std::make_exception_ptr(InstagramError::oauthTimeout()); },
        [] { return std::make_exception_ptr(InstagramError::signInCancelled()); },
        [] { return std::make_exception_ptr(InstagramError::oauthCallbackMissing()); },
    };
    return profile;
}

MetaSignIn::MetaSignIn(const MetaSignInProfile& profile, MetaEndpoints endpoints)
    : profile_(profile), endpoints_(std::move(endpoints)) {}

QString MetaSignIn::newState() {
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The state goes to rememberSecret before it is returned, as the received code does in
    // waitForCode.
    rememberSecret(state);
    return state;
}

QString MetaSignIn::redirectUri() const { return endpoints_.relayUrl + QLatin1String(profile_.callbackPath); }

std::optional<QUrl> MetaSignIn::dialogURL(const QString& state) const {
    const QUrl host(endpoints_.facebookWebHost, QUrl::StrictMode);
    // A host without a scheme or host part gives nullopt instead of a relative or broken address.
    if (!host.isValid() || host.host().isEmpty() || host.scheme().isEmpty()) {
        return std::nullopt;
    }
    const QByteArray query = encodeQuery({{QStringLiteral("client_id"), endpoints_.appId},
                                          {QStringLiteral("redirect_uri"), redirectUri()},
                                          {QStringLiteral("scope"), QLatin1String(profile_.scopes)},
                                          {QStringLiteral("response_type"), QStringLiteral("code")},
                                          {QStringLiteral("state"), state}});
    // The query is already percent-encoded, so the address is parsed with fromEncoded; a
    // strict-mode failure gives nullopt.
    const QUrl url =
        QUrl::fromEncoded(endpoints_.facebookWebHost.toUtf8() + "/dialog/oauth?" + query, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QString MetaSignIn::waitForCode(const TaskContext& task, const RequestSender& sender, const QString& state) const {
    const RelayUploader relay{endpoints_.relayUrl, endpoints_.relayToken};
    // The relay token goes out as a bearer header, so nothing is sent when the relay address is
    // unusable or the token is empty.
    if (!relay.hasUsableBaseURL() || endpoints_.relayToken.isEmpty()) {
        raise(profile_.apiError, QStringLiteral("Invalid poll URL"));
    }
    HttpRequest request;
    request.url =
        endpoints_.relayUrl.toUtf8() + profile_.pollPath + '?' + encodeQuery({{QStringLiteral("state"), state}});
    request.header("Authorization", "Bearer " + endpoints_.relayToken.toUtf8());
    request.idleTimeout = requestTimeout;

    for (int attempt = 1;; ++attempt) {
        // The pause comes first, so 100 attempts wait about 300 s plus the request times before
        // oauthTimeout.
        task.pause(pollInterval);
        // The request is passed without std::move because every attempt sends it again.
        const HttpResponse response = sender.send(request);
        // A status other than 200 only uses up an attempt, and polling goes on.
        if (response.status == 200) {
            const JsonRecord answer = JsonRecord::parse(response.body);
            const std::optional<QString> code = answer.optionalString(QStringLiteral("code"));
            answer.optionalBool(QStringLiteral("pending"));  // only checked for its type
            if (code) {
                rememberSecret(*code);
                return *code;
            }
            // The relay's word that the browser came back without a code: a refusal,
            // or a failure that carried no refusal. Its value is not shown.
            if (const std::optional<QString> error = answer.textIfAny(QStringLiteral("error"))) {
                // "access_denied" maps to signInCancelled; any other error text maps to
                // callbackMissing.
                std::rethrow_exception(*error == QLatin1String("access_denied") ? profile_.signInCancelled()
                                                                                : profile_.callbackMissing());
            }
        }
        // An answer with neither a code nor an error means the relay is still waiting; after the
        // 100th such attempt the loop ends with oauthTimeout.
        if (attempt == pollAttempts) {
            std::rethrow_exception(profile_.oauthTimeout());
        }
    }
}

QString MetaSignIn::exchangeCode(const RequestSender& sender, const QString& code) const {
    if (!endpoints_.graphTakesCredentials()) {
        raise(profile_.apiError, QLatin1String(profile_.unusableExchangeAddress));
    }
    const QPair<QString, QString> secret{QStringLiteral("client_secret"), endpoints_.appSecret};
    const QPair<QString, QString> redirect{QStringLiteral("redirect_uri"), redirectUri()};
    QueryPairs items{{QStringLiteral("client_id"), endpoints_.appId}};
    // The items go client_id, then the secret and redirect in the profile's order, then code.
    // Facebook sends client_id, client_secret, redirect_uri, code; Instagram sends client_id,
    // redirect_uri, client_secret, code.
    items << (profile_.secretBeforeRedirect ? secret : redirect) << (profile_.secretBeforeRedirect ? redirect : secret);
    items << QPair<QString, QString>{QStringLiteral("code"), code};

    HttpRequest request;
    request.method = profile_.exchangeMethod;
    // The secret and the code travel in the query even for POST, and no body is set.
    request.url = (endpoints_.graphBase() + QStringLiteral("/oauth/access_token?")).toUtf8() + encodeQuery(items);
    request.idleTimeout = requestTimeout;
    const HttpResponse response = sender.send(std::move(request));
    if (response.status != 200) {
        raise(profile_.apiError, profile_.refusalNamesStatus
                                     ? QStringLiteral("Token exchange failed (%1)").arg(response.status)
                                     : QStringLiteral("Token exchange failed"));
    }
    // A 200 answer without a text access_token throws JsonDecodingError rather than the platform's
    // apiError.
    return accessTokenFrom(response.body);
}

}  // namespace vellomar
