/*
 * Talks to the relay server's multipart upload API over blocking HTTP. Every request starts from a
 * helper that attaches the bearer secret to an origin with its trailing slashes removed. Init and
 * complete post compact JSON and require a 200 answer whose object holds two string fields; any
 * other answer becomes a RelayError built by errorMessage. Both check the base URL before sending,
 * so the secret never goes to an unusable address. Abort and delete are best-effort: they skip an
 * unusable base, swallow every exception and ignore the answer.
 */
#include "core/relay/relay_uploader.h"

#include "platform/http/http_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace vellomar {
namespace {

// Removes all trailing slashes, so a base ending in "//" loses both before a path such as
// "/upload/init" is appended.
QByteArray origin(const QString& baseURL) {
    QByteArray text = baseURL.toUtf8();
    while (text.endsWith('/')) {
        text.chop(1);
    }
    return text;
}

HttpRequest relayRequest(const RelayUploader& relay, QByteArray method, QByteArray url) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.header("Authorization", "Bearer " + relay.secret.toUtf8());
    return request;
}

// The idle timeout is the shorter of the fixed 60 s and the session's request timeout: a 120 s
// session gets 60 s, and a 30 s session gets 30 s. The total timeout is the session's resource
// timeout.
HttpRequest jsonPost(const RelayUploader& relay, const RelayUploader::Session& session, const char* path,
                     const QJsonObject& body) {
    HttpRequest request = relayRequest(relay, "POST", origin(relay.baseURL) + path);
    request.header("Content-Type", "application/json");
    request.body = HttpBody(QJsonDocument(body).toJson(QJsonDocument::Compact));
    request.idleTimeout = std::min<std::chrono::milliseconds>(RelayUploader::requestTimeout, session.requestTimeout);
    request.totalTimeout = session.resourceTimeout;
    request.stopToken = session.stopToken;
    return request;
}

// The two strings of a 200 answer, or RelayError with the step's message.
std::pair<QString, QString> expectStrings(const HttpResponse& response, const char* first, const char* second,
                                          const QString& step) {
    // A missing status (zero or negative) is shown as -1 in the error text.
    const int status = response.status > 0 ? static_cast<int>(response.status) : -1;
    if (status != 200) {
        throw RelayError(RelayUploader::errorMessage(status, step));
    }
    // A body that fails to parse or isn't an object yields an empty object here, so the key checks
    // below fail, and the isObject test catches it first anyway.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(QLatin1String(first)).isString() ||
        !object.value(QLatin1String(second)).isString()) {
        // A 200 with a malformed body reuses status 200, giving for example "Relay upload start
        // failed. (200)".
        throw RelayError(RelayUploader::errorMessage(200, step));
    }
    return {object.value(QLatin1String(first)).toString(), object.value(QLatin1String(second)).toString()};
}

void requireUsable(const RelayUploader& relay) {
    if (!relay.hasUsableBaseURL()) {
        throw RelayError(QStringLiteral("Invalid relay URL"));
    }
}

}  // namespace

// Requires a strict parse, a host, no user info, query or fragment, and a path that is empty or
// "/". Only then does the scheme decide: https passes, and anything else must satisfy
// DeploymentSettings::isLocalTestHost.
bool RelayUploader::hasUsableBaseURL() const {
    const QUrl url(baseURL, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !(url.path().isEmpty() || url.path() == QStringLiteral("/"))) {
        return false;
    }
    return url.scheme() == QStringLiteral("https") || DeploymentSettings::isLocalTestHost(baseURL);
}

RelayUploader::Started RelayUploader::initMultipart(const Session& session, const QString& filename,
                                                    const QString& contentType) const {
    // Checked before any request is built, so no request carries the bearer header to a rejected
    // base.
    requireUsable(*this);
    const QJsonObject body{{QStringLiteral("filename"), filename}, {QStringLiteral("contentType"), contentType}};
    const HttpResponse response = http.send(jsonPost(*this, session, "/upload/init", body));
    auto [key, uploadId] = expectStrings(response, "key", "uploadId", QStringLiteral("upload start"));
    return {key, uploadId};
}

RelayUploader::Completed RelayUploader::completeMultipart(const Session& session, const QString& key,
                                                          const QString& uploadId,
                                                          const std::vector<Part>& parts) const {
    requireUsable(*this);
    QJsonArray list;
    // Parts are sent in the order given, with no sorting or deduplication here.
    for (const Part& part : parts) {
        list.append(QJsonObject{{QStringLiteral("part"), part.number}, {QStringLiteral("etag"), part.etag}});
    }
    const QJsonObject body{
        {QStringLiteral("key"), key}, {QStringLiteral("uploadId"), uploadId}, {QStringLiteral("parts"), list}};
    const HttpResponse response = http.send(jsonPost(*this, session, "/upload/complete", body));
    // The relay's key is returned alongside the URL, and it may differ from the key the upload was
    // started with.
    auto [url, storedKey] = expectStrings(response, "url", "key", QStringLiteral("upload completion"));
    return {url, storedKey};
}

void RelayUploader::abortMultipart(const Session& session, const QString& key, const QString& uploadId) const noexcept {
    if (!hasUsableBaseURL()) {
        return;
    }
    try {
        // A copy with an empty stop token, so the abort is still sent after the upload itself was
        // cancelled. Its timeouts still come from the session.
        Session cleanUp = session;
        cleanUp.stopToken = {};
        const QJsonObject body{{QStringLiteral("key"), key}, {QStringLiteral("uploadId"), uploadId}};
        http.send(jsonPost(*this, cleanUp, "/upload/abort", body));
    } catch (...) {
        // A relay that misses the abort keeps the parts; the upload's outcome stands.
    }
}

void RelayUploader::deleteFile(const QString& key, std::stop_token stopToken) const noexcept {
    if (!hasUsableBaseURL()) {
        return;
    }
    try {
        // One path segment whatever the key holds, so the token goes to no other path.
        QByteArray segment = QUrl::toPercentEncoding(key);
        // Dots are left unencoded, and "." or ".." would be read as dot segments, so they become
        // "%2E" and "%2E%2E".
        if (segment == "." || segment == "..") {
            segment.replace('.', "%2E");
        }
        HttpRequest request = relayRequest(*this, "DELETE", origin(baseURL) + "/file/" + segment);
        // Only the 60 s idle timeout is set here; no total timeout is given.
        request.idleTimeout = requestTimeout;
        request.stopToken = stopToken;
        http.send(request);
    } catch (...) {
        // Deletion is a clean-up: nothing to report.
    }
}

// The fixed texts for 401, 413 and 429 ignore the step. Any 5xx names the step, as in "Relay
// server error during upload start. (503)". Every other status, including -1 and 200, gives "Relay
// upload completion failed. (404)" style text.
QString RelayUploader::errorMessage(int status, const QString& step) {
    if (status == 401) {
        return QStringLiteral("Relay authorisation failed \u2014 check relay configuration. (401)");
    }
    if (status == 413) {
        return QStringLiteral("File is too large for the relay. (413)");
    }
    if (status == 429) {
        return QStringLiteral("Too many requests \u2014 wait a moment and try again. (429)");
    }
    if (status >= 500 && status <= 599) {
        return QStringLiteral("Relay server error during %1. (%2)").arg(step).arg(status);
    }
    return QStringLiteral("Relay %1 failed. (%2)").arg(step).arg(status);
}

}  // namespace vellomar
