/*
 * Builds and recognises Facebook reel links and looks up a reel's permalink through the Graph API.
 * The constructor derives three strings from the deployment hosts: a site root for building links,
 * a versioned Graph base for requests, and a host-independent reel marker. The marker finds a reel
 * id in stored or returned text. Stored links are brought to the site-root form through reelId and
 * reelURL. fetchPermalink tries one or two object ids with several paced requests each, and keeps
 * only a response that contains a reel marker.
 */
#include "core/links/facebook_permalink.h"

#include "core/interruptible_sleep.h"
#include "core/query_encoding.h"
#include "platform/http/http_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace vellomar {
namespace {

const QString videosMarker = QStringLiteral("/videos/");

// Strips leading and trailing '/' only. For example, "/123/" gives "123", and "///" gives the
// empty string.
QString trimmedSlashes(QString text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('/')) {
        ++start;
    }
    qsizetype end = text.size();
    while (end > start && text.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    return text.mid(start, end - start);
}

// The web host's domain without a host prefix ("facebook.com"), so links on
// any of its hosts (www, m, web) are recognised; keeps an explicit port.
QString bareDomain(const QString& webHost) {
    const QUrl url(webHost);
    QString domain = url.host();
    if (domain.startsWith(QStringLiteral("www."))) {
        domain.remove(0, 4);
    }
    if (url.port() != -1) {
        domain += QLatin1Char(':') + QString::number(url.port());
    }
    return domain;
}

// Drops every trailing slash so the constructor can append exactly one.
QString withoutTrailingSlashes(QString host) {
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    return host;
}

}  // namespace

FacebookPermalink::FacebookPermalink(const DeploymentSettings& settings, Pause pause, HttpClient http)
    : siteRoot_(withoutTrailingSlashes(settings.facebookWebHost) + QLatin1Char('/')),
      graphBase_(withoutTrailingSlashes(settings.graphApiHost) + QStringLiteral("/v25.0/")),
      reelMarker_(bareDomain(settings.facebookWebHost) + QStringLiteral("/reel/")),
      pause_(pause ? std::move(pause) : Pause([](std::chrono::milliseconds duration, std::stop_token stop) {
          interruptibleSleep(duration, std::move(stop));
      })),
      http_(std::move(http)) {}

bool FacebookPermalink::containsReelMarker(const QString& stored) const { return stored.contains(reelMarker_); }

QString FacebookPermalink::reelURL(const QString& reelId) const {
    // An empty id gives the bare site root rather than a dangling "reel/".
    if (reelId.isEmpty()) {
        return siteRoot_;
    }
    return siteRoot_ + QStringLiteral("reel/") + reelId;
}

std::optional<QString> FacebookPermalink::reelId(const QString& text) const {
    const qsizetype at = text.indexOf(reelMarker_);
    if (at < 0) {
        return std::nullopt;
    }
    // Everything after the marker stays, a query string included.
    const QString id = trimmedSlashes(text.mid(at + reelMarker_.size()));
    // A marker followed only by slashes yields no id.
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return id;
}

std::optional<QUrl> FacebookPermalink::urlFromStored(const QString& stored) const {
    const QString text = stored.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Only text that holds a reel marker yields a URL, and that URL is rebuilt on the site root.
    // StrictMode rejects an id containing characters not allowed in a URL.
    if (const auto id = reelId(text)) {
        const QUrl url(reelURL(*id), QUrl::StrictMode);
        if (url.isValid()) {
            return url;
        }
    }
    return std::nullopt;
}

std::optional<QString> FacebookPermalink::sanitizeForStorage(const std::optional<QString>& link) const {
    if (!link || link->isEmpty()) {
        return std::nullopt;
    }
    // Reel links are stored in canonical site-root form, whatever host they came from.
    if (const auto id = reelId(*link)) {
        return reelURL(*id);
    }
    // A /videos/ link that is not a reel is dropped rather than stored. Any other text passes
    // through unchanged.
    if (link->contains(videosMarker)) {
        return std::nullopt;
    }
    return link;
}

std::optional<QString> FacebookPermalink::storedObjectId(const QString& stored) const {
    const QString text = stored.trimmed();
    QString id;
    if (const qsizetype at = text.indexOf(reelMarker_); at >= 0) {
        id = trimmedSlashes(text.mid(at + reelMarker_.size()));
    } else if (text.contains(videosMarker)) {
        // For a videos link, the last non-empty path piece is the id. For example,
        // ".../videos/987/" gives "987"; any query string stays attached to that piece.
        const QStringList pieces = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        id = pieces.isEmpty() ? QString() : pieces.last();
    }
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return id;
}

bool FacebookPermalink::isGraphObjectId(const QString& id) {
    qsizetype underscore = -1;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const QChar c = id.at(i);
        // Only the first underscore is accepted. A second one is tested as a digit and fails,
        // because '_' sorts after '9'.
        if (c == QLatin1Char('_') && underscore < 0) {
            underscore = i;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    // For example, "12_34" passes, while "_34", "12_", "1_2_3" and "" fail.
    return !id.isEmpty() && underscore != 0 && underscore != id.size() - 1;
}

std::optional<QString> FacebookPermalink::fetchPermalink(const QString& objectId, const QString& pageToken,
                                                         const std::optional<QString>& pageId,
                                                         std::stop_token stopToken) const {
    if (objectId.isEmpty() || pageToken.isEmpty()) {
        return std::nullopt;
    }
    QStringList candidates{objectId};
    // A bare id is also tried in the page-post form, page id then underscore then id. For example,
    // page "111" and object "222" try "222" and then "111_222". With up to four tries each, that
    // is up to eight requests.
    if (pageId && !pageId->isEmpty() && !objectId.contains(QLatin1Char('_'))) {
        candidates.append(*pageId + QLatin1Char('_') + objectId);
    }
    for (const QString& candidate : candidates) {
        if (auto link = fetchReelPermalink(candidate, pageToken, stopToken)) {
            return link;
        }
    }
    return std::nullopt;
}

std::optional<QString> FacebookPermalink::fetchReelPermalink(const QString& objectId, const QString& pageToken,
                                                             std::stop_token stopToken) const {
    // There is a pause before each try except the first, so four tries mean three pauses of
    // pauseBetweenTries. The loop does not test the stop token itself; the token goes only to the
    // pause and the request.
    for (int attempt = 1; attempt <= lookUpTries; ++attempt) {
        if (attempt > 1) {
            // An interrupted pause lets the try go ahead at once.
            pause_(pauseBetweenTries, stopToken);
        }
        if (!isGraphObjectId(objectId)) {
            continue;  // an id of another shape never reaches a Graph path: a failed try
        }
        HttpRequest request;
        // The page token travels in the query string next to the requested field.
        request.url = (graphBase_ + objectId).toUtf8() + '?' +
                      encodeQuery({{QStringLiteral("fields"), QStringLiteral("permalink_url")},
                                   {QStringLiteral("access_token"), pageToken}});
        request.stopToken = stopToken;
        try {
            const HttpResponse response = http_.send(request);
            // Any status other than 200 counts as a failed try and moves on to the next one.
            if (response.status != 200) {
                continue;
            }
            const QJsonDocument document = QJsonDocument::fromJson(response.body);
            const QJsonValue permalink = document.object().value(QStringLiteral("permalink_url"));
            // A body that is not a JSON object, or has no string permalink_url, counts as a failed
            // try.
            if (!document.isObject() || !permalink.isString()) {
                continue;
            }
            // Only a returned link containing the reel marker counts, and it is rebuilt on the
            // site root. A non-reel permalink counts as a failed try.
            if (const auto id = reelId(permalink.toString())) {
                return reelURL(*id);
            }
        } catch (const std::exception&) {
            // A transport failure is one failed try.
        }
    }
    return std::nullopt;
}

}  // namespace vellomar
