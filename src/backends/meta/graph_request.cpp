/*
 * Sends one Graph API call and turns its answer into a JSON object or an InstagramError. Before
 * any request is built, the base must parse strictly with a host and be https or a local test
 * host, and the path must be plain text. Only then can credentials in the parameters go out. The
 * parameters go into the query for GET and into a form body for any other method. The answer must
 * parse as a JSON object, and an "error" object in it is reported before the HTTP status is looked
 * at.
 */
#include "backends/meta/graph_request.h"

#include "core/errors/instagram_error.h"
#include "core/query_encoding.h"
#include "platform/deployment_settings.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

namespace vellomar {
namespace {

// Accepts only ASCII letters, digits, '_' and '/', and rejects an empty path. For example,
// "me/accounts" passes, while "me/../x" fails on '.' and "17841?x=1" fails on '?'.
bool isPlainPath(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    for (const QChar c : path) {
        const bool allowed =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('/');
        if (!allowed) {
            return false;
        }
    }
    // A "//" would make an empty segment, so "me//accounts" fails even though every character is
    // allowed.
    return !path.contains(QLatin1String("//"));
}

bool takesCredentials(const QString& base) {
    // A base that fails strict parsing or has no host is refused, even when it names a local test
    // host.
    const QUrl url(base, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || DeploymentSettings::isLocalTestHost(base));
}

}  // namespace

QJsonObject graphRequest(const RequestSender& sender, const QString& base, const QString& path,
                         const QByteArray& method, const GraphParams& params) {
    if (!takesCredentials(base) || !isPlainPath(path)) {
        throw InstagramError::apiError(QStringLiteral("Invalid URL: ") + path);
    }
    QueryPairs pairs;
    for (auto entry = params.constBegin(); entry != params.constEnd(); ++entry) {
        pairs.append({entry.key(), entry.value()});
    }
    HttpRequest request;
    request.method = method;
    request.idleTimeout = graphRequestTimeout;
    request.url = (base + QLatin1Char('/') + path).toUtf8();
    if (method == "GET") {
        if (!pairs.isEmpty()) {
            // A GET with no parameters gets no bare '?' at the end.
            request.url += '?' + encodeQuery(pairs);
        }
    } else {
        // Any other method carries the same encoding in the body, so its parameters, tokens
        // included, stay out of the URL.
        request.header("Content-Type", "application/x-www-form-urlencoded");
        request.body = HttpBody(encodeQuery(pairs));
    }

    const HttpResponse response = sender.send(std::move(request));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw InstagramError::apiError(QStringLiteral("Invalid response from ") + path);
    }
    const QJsonObject answer = document.object();
    // An error object wins even with status 200, and its message replaces the status text. A
    // missing or non-text message becomes "Unknown error".
    if (const QJsonValue error = answer.value(QLatin1String("error")); error.isObject()) {
        const QJsonValue message = error.toObject().value(QLatin1String("message"));
        throw InstagramError::apiError(message.isString() ? message.toString() : QStringLiteral("Unknown error"));
    }
    // The status is checked only after the body parsed, so a non-JSON 500 reports "Invalid
    // response", not the status.
    if (response.status != 200 && response.status != 201) {
        throw InstagramError::apiError(QStringLiteral("HTTP %1 from ").arg(response.status) + path);
    }
    return answer;
}

}  // namespace vellomar
