/*
 * Builds requests to LinkedIn's REST host and reads their answers. `request` joins the host with a
 * path, sets the idle time-out and lets `applyHeaders` add the bearer token and three fixed
 * headers; `jsonRequest` turns that into a POST with a compact JSON body. Each request goes out
 * through the stored `HttpSend`, so the caller decides how it is waited on. The static helpers
 * turn a refused answer into error text, and check that a URN is plain before it may enter a path.
 */
#include "backends/linkedin/linkedin_rest.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace vellomar {
namespace {

bool isURNCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

bool isURNPart(QStringView part) {
    if (part.isEmpty()) {
        return false;
    }
    for (const QChar c : part) {
        if (!isURNCharacter(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

LinkedInRest::LinkedInRest(QString host, HttpSend send) : host_(std::move(host)), send_(std::move(send)) {}

HttpRequest LinkedInRest::request(const QByteArray& method, const QString& pathAndQuery, const QString& token,
                                  std::chrono::seconds timeout) const {
    HttpRequest request;
    request.method = method;
    request.url = (host_ + pathAndQuery).toUtf8();
    request.idleTimeout = timeout;
    applyHeaders(request, token);
    return request;
}

HttpRequest LinkedInRest::jsonRequest(const QString& pathAndQuery, const QString& token, std::chrono::seconds timeout,
                                      const QJsonObject& body) const {
    HttpRequest post = request("POST", pathAndQuery, token, timeout);
    post.body = HttpBody(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return post;
}

void LinkedInRest::applyHeaders(HttpRequest& request, const QString& token) {
    const std::pair<QByteArray, QByteArray> headers[] = {
        {"Authorization", "Bearer " + token.toUtf8()},
        {"Content-Type", "application/json"},
        {"LinkedIn-Version", apiVersion},
        {"X-Restli-Protocol-Version", protocolVersion},
    };
    for (const auto& [name, value] : headers) {
        // Earlier copies of each header are removed whatever their letter case, so the request
        // ends with exactly one copy carrying these values.
        request.headers.removeIf(
            [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
        request.header(name, value);
    }
}

QString LinkedInRest::apiErrorBody(long status, const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    // Invalid UTF-8 gives "(no body)" rather than text full of replacement characters; for
    // example, status 500 with the body "oops" becomes "(500) oops".
    if (decoder.hasError()) {
        text = QStringLiteral("(no body)");
    }
    if (status == 426) {
        return QStringLiteral("LinkedIn API version expired \u2014 update the app. (") + text + QLatin1Char(')');
    }
    return QStringLiteral("(%1) ").arg(status) + text;
}

// Any value below 100, including 0, becomes -1, which callers then pass on to apiErrorBody as the
// status.
long LinkedInRest::statusOf(const HttpResponse& response) { return response.status >= 100 ? response.status : -1; }

bool LinkedInRest::isPlainURN(const QString& urn) {
    static const QString prefix = QStringLiteral("urn:li:");
    if (!urn.startsWith(prefix)) {
        return false;
    }
    const QStringView rest = QStringView(urn).mid(prefix.size());
    const qsizetype colon = rest.indexOf(u':');
    // For example, "urn:li:video:C5a-1" leaves "video:C5a-1"; the first colon splits it into
    // "video" and "C5a-1", and both pass. "urn:li:video:a:b" fails, because the second part holds
    // a colon.
    return colon >= 0 && isURNPart(rest.left(colon)) && isURNPart(rest.mid(colon + 1));
}

std::optional<QString> LinkedInRest::urnPathSegment(const QString& urn) {
    if (!isPlainURN(urn)) {
        return std::nullopt;
    }
    QString segment = urn;
    // Only colons need escaping, since isPlainURN allows nothing else outside letters, digits, "_"
    // and "-": "urn:li:video:abc" becomes "urn%3Ali%3Avideo%3Aabc".
    return segment.replace(QLatin1Char(':'), QStringLiteral("%3A"));
}

}  // namespace vellomar
