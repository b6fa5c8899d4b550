/*
 * Keeps the Google OAuth tokens in the keychain and hands out access tokens. exchangeCode stores
 * what a sign-in's code grant returns. validAccessToken returns the stored token while its stored
 * expiry lies ahead, and otherwise goes through renewOnce. There the first caller leads and sends
 * the refresh request, and callers arriving meanwhile wait on the same Renewal record. mutex_
 * guards only the renewal_ pointer, and each Renewal has its own mutex for its result. Every token
 * request is a form-encoded POST built by tokenRequest.
 */
#include "backends/youtube/youtube_token_keeper.h"

#include "backends/frame/task_cancelled.h"
#include "backends/oauth/token_expiry.h"
#include "core/errors/youtube_error.h"
#include "platform/json/json_record.h"

#include <condition_variable>
#include <exception>

namespace vellomar {

// The result of one refresh, shared by the leader and its waiters through shared_ptr, so it
// outlives renewal_ being reset. The leader writes it once under its mutex and sets finished last;
// waiters read it only after seeing finished.
struct YouTubeTokenKeeper::Renewal {
    std::mutex mutex;
    std::condition_variable_any finishedChanged;
    bool finished = false;
    bool abandoned = false;  // its caller was cancelled: the others try again themselves
    QString token;
    // The leader's exception, kept so that every waiter rethrows the very same error.
    std::exception_ptr error;
};

namespace {

// Used for any non-200 answer to the code exchange, whatever the body says.
const QString exchangeFailed = QStringLiteral("YouTube authentication failed. Please reconnect in Settings.");
const QString clientMissing = QStringLiteral(
    "YouTube sign-in is not set up in this installation \u2014 the Google client id and secret are missing "
    "from the deployment settings.");

// A token answer that does not parse is reported as not being a JSON object, as
// one that parses to anything else is.
JsonRecord tokenAnswer(const QByteArray& body) {
    // The parser's own message is dropped and replaced by the fixed one.
    try {
        return JsonRecord::parse(body);
    } catch (const JsonDecodingError&) {
        throw JsonDecodingError("it is not a JSON object");
    }
}

}  // namespace

YouTubeTokenKeeper::YouTubeTokenKeeper(KeychainManager keychain, DeploymentSettings settings, HttpClient http,
                                       CancellableWait waits, std::chrono::milliseconds requestTimeout)
    : keychain_(std::move(keychain)),
      settings_(std::move(settings)),
      http_(http),
      waits_(std::move(waits)),
      requestTimeout_(requestTimeout) {}

// An empty refresh token counts as none here, and no network is touched in that case.
bool YouTubeTokenKeeper::isConfigured() {
    const std::optional<QString> refreshToken = keychain_.load(KeychainKey::ytRefreshToken);
    if (!refreshToken || refreshToken->isEmpty()) {
        return false;
    }
    // May renew over the network, with the default stop token, so it cannot be cancelled. Any
    // failure at all becomes false.
    try {
        validAccessToken();
        return true;
    } catch (...) {
        return false;
    }
}

QString YouTubeTokenKeeper::validAccessToken(const std::stop_token& stop) {
    if (std::optional<QString> token = storedValidToken()) {
        return *token;
    }
    return renewOnce(stop);
}

void YouTubeTokenKeeper::exchangeCode(const QString& code, const YouTubeConsentRequest& consent,
                                      const TaskContext& task) {
    // Checked before any request, so a missing client id or secret fails without network traffic.
    requireClient();
    const HttpResponse response =
        task.send(http_, tokenRequest({
                             {QStringLiteral("code"), code},
                             {QStringLiteral("client_id"), settings_.googleClientId},
                             {QStringLiteral("client_secret"), settings_.googleClientSecret},
                             {QStringLiteral("redirect_uri"), consent.redirectUri},
                             {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                             {QStringLiteral("code_verifier"), consent.pkce.verifier},
                         }));
    // The body of a refused exchange is not read.
    if (response.status != 200) {
        throw YouTubeError::uploadFailed(exchangeFailed);
    }
    const JsonRecord answer = tokenAnswer(response.body);
    const QString accessToken = answer.string(QStringLiteral("access_token"));
    // Optional: when the answer has none, the refresh token already stored is kept (see the branch
    // below).
    const std::optional<QString> refreshToken = answer.optionalString(QStringLiteral("refresh_token"));
    // Computed from the time of the answer, before the current-task check.
    const QString expiry = TokenExpiry::renewalText(waits_.now(), TokenExpiry::lifetimeSeconds(answer));
    // A disconnect or a newer sign-in since the callback wins: nothing is stored then.
    task.ifCurrent([&] {
        keychain_.save(accessToken, KeychainKey::ytAccessToken);
        if (refreshToken) {
            keychain_.save(*refreshToken, KeychainKey::ytRefreshToken);
        }
        keychain_.save(expiry, KeychainKey::ytTokenExpiry);
    });
}

void YouTubeTokenKeeper::requireClient() const {
    if (settings_.googleClientId.isEmpty() || settings_.googleClientSecret.isEmpty()) {
        throw YouTubeError::uploadFailed(clientMissing);
    }
}

// A token counts as valid only when the token and the expiry are both stored and the expiry parses
// and lies strictly after now.
std::optional<QString> YouTubeTokenKeeper::storedValidToken() const {
    std::optional<QString> token = keychain_.load(KeychainKey::ytAccessToken);
    if (!token) {
        return std::nullopt;
    }
    const std::optional<QString> expiryItem = keychain_.load(KeychainKey::ytTokenExpiry);
    if (!expiryItem) {
        return std::nullopt;
    }
    const std::optional<QDateTime> expiry = TokenExpiry::read(*expiryItem);
    // An unreadable expiry is treated like a passed one, so it leads to a renewal rather than an
    // error.
    if (!expiry || *expiry <= waits_.now()) {
        return std::nullopt;
    }
    return token;
}

QString YouTubeTokenKeeper::renewOnce(const std::stop_token& stop) {
    for (;;) {
        std::shared_ptr<Renewal> renewal;
        bool leads = false;
        {
            // The first caller to find no renewal in flight creates one and leads; later callers
            // share the same record until it is reset.
            std::lock_guard lock(mutex_);
            if (!renewal_) {
                renewal_ = std::make_shared<Renewal>();
                leads = true;
            }
            renewal = renewal_;
        }

        if (leads) {
            // renewal_ is reset before the result is filled in, so callers arriving afterwards
            // start a fresh renewal instead of joining one that has ended. notify_all runs after
            // the record's lock is released.
            const auto finish = [&](const std::function<void()>& fill) {
                {
                    std::lock_guard lock(mutex_);
                    renewal_.reset();
                }
                {
                    std::lock_guard lock(renewal->mutex);
                    fill();
                    renewal->finished = true;
                }
                renewal->finishedChanged.notify_all();
            };
            try {
                // A renewal that ended just before this one began has left a valid token behind.
                std::optional<QString> stored = storedValidToken();
                QString token = stored ? *stored : refreshedAccessToken(stop);
                finish([&] { renewal->token = token; });
                return token;
            } catch (const TaskCancelled&) {
                finish([&] { renewal->abandoned = true; });
                throw;
            } catch (...) {
                // Any other failure is handed to every waiter.
                const std::exception_ptr error = std::current_exception();
                finish([&] { renewal->error = error; });
                throw;
            }
        }

        std::unique_lock lock(renewal->mutex);
        // The wait returns the predicate's value. It is false only when this caller's stop is
        // requested before the leader finishes, and then only this waiter gives up.
        if (!renewal->finishedChanged.wait(lock, stop, [&] { return renewal->finished; })) {
            throw TaskCancelled();
        }
        if (renewal->abandoned) {
            // By now renewal_ has been reset, so this caller may become the next leader.
            continue;
        }
        if (renewal->error) {
            std::rethrow_exception(renewal->error);
        }
        return renewal->token;
    }
}

// Stores the new access token and expiry itself, with no current-task check, unlike exchangeCode.
// A refresh token in the answer is not read.
QString YouTubeTokenKeeper::refreshedAccessToken(const std::stop_token& stop) {
    const std::optional<QString> refreshToken = keychain_.load(KeychainKey::ytRefreshToken);
    if (!refreshToken) {
        // Gives the keychain a chance to throw its own error first; otherwise an absent refresh
        // token means not signed in.
        keychain_.throwIfUnreachable();
        throw YouTubeError::notAuthenticated();
    }
    requireClient();
    // Sent with the leader's stop token, so cancelling the leader can end the request.
    const HttpResponse response = waits_.send(http_,
                                              tokenRequest({
                                                  {QStringLiteral("refresh_token"), *refreshToken},
                                                  {QStringLiteral("client_id"), settings_.googleClientId},
                                                  {QStringLiteral("client_secret"), settings_.googleClientSecret},
                                                  {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                              }),
                                              stop);
    // Every non-200 answer is reported as not authenticated, and the body is not read.
    if (response.status != 200) {
        throw YouTubeError::notAuthenticated();
    }
    const JsonRecord answer = tokenAnswer(response.body);
    const QString accessToken = answer.string(QStringLiteral("access_token"));
    const QString expiry = TokenExpiry::renewalText(waits_.now(), TokenExpiry::lifetimeSeconds(answer));
    keychain_.save(accessToken, KeychainKey::ytAccessToken);
    keychain_.save(expiry, KeychainKey::ytTokenExpiry);
    return accessToken;
}

HttpRequest YouTubeTokenKeeper::tokenRequest(const QueryPairs& fields) const {
    HttpRequest request;
    request.method = "POST";
    // The token endpoint is the configured host with "/token" appended.
    request.url = settings_.googleTokenHost.toUtf8() + "/token";
    request.header("Content-Type", "application/x-www-form-urlencoded");
    request.body = HttpBody(encodeQuery(fields));
    // A request that stays idle longer than requestTimeout_ ends.
    request.idleTimeout = requestTimeout_;
    return request;
}

}  // namespace vellomar
