/*
 * Keeps the LinkedIn member signed in. `consentAddress` builds the sign-in page address,
 * `exchangeCodeForTokens` trades the returned code for tokens, and `validAccessToken` returns the
 * stored token while its expiry lies ahead, falling back to `refreshedAccessToken` otherwise.
 * `fetchAndStorePersonId` records the member's person URN. Each token call is a form POST built by
 * `tokenRequest`. Each keychain write goes through `store`, so a refusing Commit turns the write
 * into TaskCancelled and nothing is saved.
 */
#include "backends/linkedin/linkedin_tokens.h"

#include "backends/frame/task_cancelled.h"
#include "backends/oauth/token_expiry.h"
#include "core/errors/linkedin_error.h"
#include "platform/json/json_decoding_error.h"
#include "platform/json/json_record.h"

namespace vellomar {
namespace {

using namespace std::chrono_literals;

const QString personPrefix = QStringLiteral("urn:li:person:");

}  // namespace

QUrl LinkedInTokens::consentAddress(const DeploymentSettings& settings, const QString& redirectURI,
                                    const QString& state) {
    // The scopes are kept comma-separated, and LinkedIn wants them space-separated:
    // "w_member_social, openid, profile" becomes "w_member_social openid profile" before encoding.
    const QByteArray query = encodeQuery({
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), settings.linkedInClientId},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("state"), state},
        {QStringLiteral("scope"), QString(oauthScopes).replace(QStringLiteral(", "), QStringLiteral(" "))},
    });
    // The query is already percent-encoded by encodeQuery, so it is taken as encoded; StrictMode
    // makes a malformed address yield an invalid QUrl instead of a silently corrected one.
    return QUrl::fromEncoded(settings.linkedInSignInHost.toUtf8() + "/oauth/v2/authorization?" + query,
                             QUrl::StrictMode);
}

HttpRequest LinkedInTokens::tokenRequest(const QueryPairs& fields) const {
    HttpRequest request;
    request.method = "POST";
    request.url = settings_.linkedInSignInHost.toUtf8() + "/oauth/v2/accessToken";
    request.header("Content-Type", "application/x-www-form-urlencoded");
    request.body = HttpBody(encodeQuery(fields));
    request.idleTimeout = 60s;
    return request;
}

void LinkedInTokens::store(const std::function<void()>& write) const {
    // Without a commit function, the write runs at once and can never be refused.
    if (!commit_) {
        write();
    } else if (!commit_(write)) {
        throw TaskCancelled();
    }
}

void LinkedInTokens::exchangeCodeForTokens(const QString& code, const QString& redirectURI) const {
    const HttpResponse response = send_(tokenRequest({
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("client_id"), settings_.linkedInClientId},
        {QStringLiteral("client_secret"), settings_.linkedInClientSecret},
    }));
    // Any status but 200 counts as a failed sign-in, and the body is not read.
    if (response.status != 200) {
        throw LinkedInError::notAuthenticated();
    }
    // Every read of the answer happens before store, so an answer of the wrong shape throws before
    // anything reaches the keychain.
    const JsonRecord answer = JsonRecord::parse(response.body);
    const QString accessToken = answer.string(QStringLiteral("access_token"));
    const std::int64_t expiresIn = TokenExpiry::lifetimeSeconds(answer);
    const std::optional<QString> refreshToken = answer.optionalString(QStringLiteral("refresh_token"));
    // Read only so that an answer of the wrong shape is refused; not kept.
    answer.optionalInteger(QStringLiteral("refresh_token_expires_in"));

    const QString expiry = TokenExpiry::renewalText(now_(), expiresIn);
    store([&] {
        keychain_.save(accessToken, KeychainKey::liAccessToken);
        // An answer without a refresh token leaves any earlier one in the keychain.
        if (refreshToken) {
            keychain_.save(*refreshToken, KeychainKey::liRefreshToken);
        }
        keychain_.save(expiry, KeychainKey::liTokenExpiry);
    });
}

QString LinkedInTokens::validAccessToken() const {
    if (const auto token = keychain_.load(KeychainKey::liAccessToken)) {
        if (const auto stored = keychain_.load(KeychainKey::liTokenExpiry)) {
            // Read as strictly as it is written: a time without its zone is no expiry.
            const std::optional<QDateTime> expiry = TokenExpiry::read(*stored);
            if (expiry && *expiry > now_()) {
                return *token;
            }
        }
    }
    // Reached with no stored token, no stored expiry, an unreadable expiry, or one not later than
    // now_; an expiry equal to now counts as passed.
    return refreshedAccessToken();
}

QString LinkedInTokens::refreshedAccessToken() const {
    const auto refreshToken = keychain_.load(KeychainKey::liRefreshToken);
    if (!refreshToken) {
        // keychain_.throwIfUnreachable gets the chance to throw first, so notAuthenticated stands
        // only for a keychain that was read and held no refresh token.
        keychain_.throwIfUnreachable();
        throw LinkedInError::notAuthenticated();
    }
    const HttpResponse response = send_(tokenRequest({
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), *refreshToken},
        {QStringLiteral("client_id"), settings_.linkedInClientId},
        {QStringLiteral("client_secret"), settings_.linkedInClientSecret},
    }));
    if (response.status != 200) {
        throw LinkedInError::notAuthenticated();
    }
    const JsonRecord answer = JsonRecord::parse(response.body);
    const QString accessToken = answer.string(QStringLiteral("access_token"));
    const std::int64_t expiresIn = TokenExpiry::lifetimeSeconds(answer);
    const QString expiry = TokenExpiry::renewalText(now_(), expiresIn);
    // A refresh rewrites only the access token and its expiry; the stored refresh token is kept as
    // it was.
    store([&] {
        keychain_.save(accessToken, KeychainKey::liAccessToken);
        keychain_.save(expiry, KeychainKey::liTokenExpiry);
    });
    return accessToken;
}

void LinkedInTokens::fetchAndStorePersonId() const {
    // validAccessToken may itself refresh, so a token request can come before the userinfo
    // request.
    const QString token = validAccessToken();
    HttpRequest request;
    request.url = settings_.linkedInRestHost.toUtf8() + "/v2/userinfo";
    request.header("Authorization", "Bearer " + token.toUtf8());
    request.idleTimeout = 60s;
    // Whatever the status, the answer must carry the member's id.
    const HttpResponse response = send_(std::move(request));
    const QString sub = JsonRecord::parse(response.body).string(QStringLiteral("sub"));
    // The id is stored with the person prefix, so a "sub" of "abc" is saved as
    // "urn:li:person:abc".
    store([&] { keychain_.save(personPrefix + sub, KeychainKey::liPersonId); });
}

}  // namespace vellomar
