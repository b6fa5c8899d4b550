/*
 * Sends the Graph requests that turn a hosted video into a Page Reel. start opens an upload and
 * returns its video id and upload address. transferViaURL tells that address where to fetch the
 * file. publish finishes the upload and then, when a cover is given, calls uploadThumbnail. Each
 * request is a POST built by post with the same idle timeout; ids are checked against the Graph id
 * shape before they go into a path, and header values are checked for control characters.
 */
#include "backends/meta/facebook_reels.h"

#include "backends/frame/task_cancelled.h"
#include "core/errors/facebook_error.h"
#include "core/links/facebook_permalink.h"
#include "core/query_encoding.h"
#include "platform/json/json_record.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>

namespace vellomar {
namespace {

QString bodyText(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    // An answer that is not UTF-8 adds nothing to the error text.
    return decoder.hasError() ? QString() : text;
}

QString uploadDetail(const HttpResponse& response) {
    return QStringLiteral("Upload to Facebook failed (%1). Tap Copy for details.\n").arg(response.status) +
           bodyText(response.body);
}

QString publishDetail(const HttpResponse& response) {
    return QStringLiteral("Failed to publish to Facebook (%1). Tap Copy for details.\n").arg(response.status) +
           bodyText(response.body);
}

bool isHeaderSafe(const QString& value) {
    for (const QChar c : value) {
        // Rejects every control character, carriage return and line feed included, so a value
        // cannot end its header line and start another.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

bool publishSucceeded(const QByteArray& body) {
    try {
        const JsonRecord answer = JsonRecord::parse(body);
        const auto videoId = answer.optionalString(QStringLiteral("video_id"));
        const auto postId = answer.optionalString(QStringLiteral("post_id"));
        const auto success = answer.optionalBool(QStringLiteral("success"));
        // Any one sign is enough: success true, or a non-empty video_id or post_id. An answer with
        // none of them counts as a failed publish, even with status 200.
        return success.value_or(false) || (videoId && !videoId->isEmpty()) || (postId && !postId->isEmpty());
    } catch (const JsonDecodingError&) {
        return false;  // an unreadable answer counts as one without any sign of success
    }
}

}  // namespace

FacebookReels::FacebookReels(const MetaEndpoints& endpoints, const RequestSender& sender)
    : endpoints_(endpoints), sender_(sender) {}

HttpRequest FacebookReels::post(const QByteArray& url) const {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.idleTimeout = requestTimeout;
    return request;
}

FacebookReels::Started FacebookReels::start(const QString& pageId, const QString& pageToken) const {
    // Both checks come before the page id goes into the URL path.
    if (!endpoints_.graphTakesCredentials() || !FacebookPermalink::isGraphObjectId(pageId)) {
        throw FacebookError::apiError(QStringLiteral("Could not build reels upload URL"));
    }
    const QByteArray url =
        (endpoints_.graphBase() + QLatin1Char('/') + pageId + QStringLiteral("/video_reels?")).toUtf8() +
        encodeQuery(
            {{QStringLiteral("upload_phase"), QStringLiteral("start")}, {QStringLiteral("access_token"), pageToken}});
    const HttpResponse response = sender_.send(post(url));
    // Any status other than 200 fails, and the answer's text goes into the detail.
    if (response.status != 200) {
        throw FacebookError::uploadFailed(uploadDetail(response));
    }
    const JsonRecord answer = JsonRecord::parse(response.body);
    Started started{answer.string(QStringLiteral("video_id")), answer.string(QStringLiteral("upload_url"))};
    // The id goes into Graph paths and the reel link: only the shape Graph ids have.
    if (!FacebookPermalink::isGraphObjectId(started.videoId)) {
        throw FacebookError::uploadFailed(uploadDetail(response));
    }
    return started;
}

void FacebookReels::transferViaURL(const QString& uploadUrl, const QString& filePublicURL,
                                   const QString& pageToken) const {
    // StrictMode rejects addresses with invalid characters, and a relative address fails the
    // scheme and host check.
    const QUrl address(uploadUrl, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty()) {
        throw FacebookError::uploadFailed(QStringLiteral("Invalid upload URL"));
    }
    // The Page token goes only where it travels encrypted.
    if (!endpoints_.mayReceiveCredentials(uploadUrl)) {
        throw FacebookError::uploadFailed(QStringLiteral("Upload URL is not https"));
    }
    // Both values become header values below, so they must hold no control characters.
    if (!isHeaderSafe(filePublicURL) || !isHeaderSafe(pageToken)) {
        throw FacebookError::uploadFailed(QStringLiteral("Invalid file URL"));
    }
    HttpRequest request = post(address.toEncoded());
    request.header("Authorization", "OAuth " + pageToken.toUtf8());
    request.header("file_url", filePublicURL.toUtf8());
    const HttpResponse response = sender_.send(std::move(request));
    if (response.status != 200) {
        throw FacebookError::uploadFailed(uploadDetail(response));
    }
}

void FacebookReels::publish(const QString& pageId, const QString& pageToken, const QString& videoId,
                            const QString& caption, const QString& title, bool postToFeed,
                            const std::optional<QUrl>& coverURL) const {
    if (!endpoints_.graphTakesCredentials() || !FacebookPermalink::isGraphObjectId(pageId) ||
        !FacebookPermalink::isGraphObjectId(videoId)) {
        throw FacebookError::apiError(QStringLiteral("Could not build publish URL"));
    }
    QueryPairs items{{QStringLiteral("upload_phase"), QStringLiteral("finish")},
                     {QStringLiteral("video_id"), videoId},
                     {QStringLiteral("video_state"), QStringLiteral("PUBLISHED")},
                     {QStringLiteral("description"), caption},
                     {QStringLiteral("published"), postToFeed ? QStringLiteral("true") : QStringLiteral("false")},
                     {QStringLiteral("access_token"), pageToken}};
    // An empty title is left out of the query instead of being sent empty.
    if (!title.isEmpty()) {
        items.append({QStringLiteral("title"), title});
    }
    const QByteArray url =
        (endpoints_.graphBase() + QLatin1Char('/') + pageId + QStringLiteral("/video_reels?")).toUtf8() +
        encodeQuery(items);
    const HttpResponse response = sender_.send(post(url));
    if (response.status != 200 || !publishSucceeded(response.body)) {
        throw FacebookError::publishFailed(publishDetail(response));
    }
    // Reached only after the publish has succeeded, so a cover problem cannot undo the published
    // Reel.
    if (coverURL) {
        uploadThumbnail(videoId, pageToken, *coverURL);
    }
}

QString FacebookReels::thumbnailExtension(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix();
    // Examples: "cover.jpeg" keeps "jpeg", while "cover.tiff12" (six characters), "cover.j-g" and
    // a name with no suffix all become "jpg".
    if (extension.isEmpty() || extension.size() > 5) {
        return QStringLiteral("jpg");
    }
    for (const QChar c : extension) {
        const bool letterOrDigit = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                   (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                   (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!letterOrDigit) {
            return QStringLiteral("jpg");
        }
    }
    return extension;
}

void FacebookReels::uploadThumbnail(const QString& videoId, const QString& pageToken, const QUrl& coverURL) const {
    // Returns quietly instead of throwing, in keeping with this call being best effort.
    if (!endpoints_.graphTakesCredentials() || !FacebookPermalink::isGraphObjectId(videoId)) {
        return;
    }
    const QFileInfo cover(coverURL.toLocalFile());
    if (!coverURL.isLocalFile() || !cover.isFile() || !cover.isReadable()) {
        return;
    }
    // The suffix decides the content type without regard to case: ".PNG" gives image/png, and any
    // other suffix gives image/jpeg.
    const QByteArray contentType = cover.suffix().toLower() == QLatin1String("png") ? "image/png" : "image/jpeg";
    // The boundary is a new random UUID for each call, in upper case.
    const QByteArray boundary = "vellomar-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const auto field = [&](const char* name, const QByteArray& value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };

    HttpRequest request =
        post((endpoints_.graphBase() + QLatin1Char('/') + videoId + QStringLiteral("/thumbnails")).toUtf8());
    request.header("Content-Type", "multipart/form-data; boundary=" + boundary);
    // The cover is streamed from disk between the multipart headers.
    request.body =
        HttpBody(field("access_token", pageToken.toUtf8()) + field("is_preferred", "true") + "--" + boundary +
                 "\r\nContent-Disposition: form-data; name=\"source\"; filename=\"cover." +
                 thumbnailExtension(cover.fileName()).toLatin1() + "\"\r\nContent-Type: " + contentType + "\r\n\r\n");
    // The part holds the whole file, from offset 0 for cover.size() bytes; the closing boundary
    // follows it.
    request.body.append(FileRange{cover.filePath(), 0, cover.size()});
    request.body.append("\r\n--" + boundary + "--\r\n");
    // Only TaskCancelled and std::exception are caught. The response is never examined, so a
    // non-200 answer is ignored as well.
    try {
        sender_.send(std::move(request));
    } catch (const TaskCancelled&) {
        // The Reel is already published: a cancel now only skips the cover.
    } catch (const std::exception&) {
        // The cover is optional; its failure changes nothing.
    }
}

}  // namespace vellomar
