/*
 * Carries out one YouTube resumable upload inside an UploadRun: initiate posts the metadata and
 * returns the session address, send streams the file there and returns the new video id, and
 * addToPlaylist and watchLink then use that id. Every request goes through run_.send, so stopping
 * the run ends it. The class keeps references to its HTTP client, settings and run, which must
 * outlive it. Failures become YouTubeError values with status-specific messages.
 */
#include "backends/youtube/youtube_resumable_upload.h"

#include "backends/youtube/whole_percent_progress.h"
#include "backends/youtube/youtube_video_resource.h"
#include "core/errors/youtube_error.h"
#include "core/query_encoding.h"
#include "platform/json/json_record.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

namespace vellomar {
namespace {

const QString quotaExceeded =
    QStringLiteral("YouTube daily upload quota exceeded (6 uploads/day). Try again tomorrow.");

// A body that is not UTF-8 counts as saying nothing.
QString utf8OrNothing(const QByteArray& body) {
    // A stateless decoder, so hasError reflects this body alone; invalid bytes give an empty
    // string, which then matches none of the quota markers.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}

// For example, 503 falls through to the 500 to 599 branch and 404 gets the generic message; both
// carry the status code.
YouTubeError transferRefused(long status) {
    const QString code = QString::number(status);
    switch (status) {
    case 429:
        return YouTubeError::uploadFailed(
            QStringLiteral("YouTube upload quota exceeded \u2014 try again later. (429)"));
    case 403:
        return YouTubeError::uploadFailed(QStringLiteral("YouTube account does not have upload permission. (403)"));
    case 401:
        return YouTubeError::uploadFailed(
            QStringLiteral("YouTube session expired \u2014 re-authenticate in Settings. (401)"));
    default:
        break;
    }
    if (status >= 500 && status <= 599) {
        return YouTubeError::uploadFailed(
            QStringLiteral("YouTube server error \u2014 try again in a moment. (%1)").arg(code));
    }
    return YouTubeError::uploadFailed(QStringLiteral("YouTube upload failed. (%1)").arg(code));
}

}  // namespace

YouTubeResumableUpload::YouTubeResumableUpload(const HttpClient& http, const DeploymentSettings& settings,
                                               std::chrono::milliseconds requestTimeout, const UploadRun& run)
    : http_(http), settings_(settings), requestTimeout_(requestTimeout), run_(run) {}

QByteArray YouTubeResumableUpload::initiate(const UploadMetadata& metadata, std::int64_t fileSize,
                                            const QString& accessToken) const {
    HttpRequest request;
    request.method = "POST";
    request.url = settings_.googleApiHost.toUtf8() +
                  "/upload/youtube/v3/videos?uploadType=resumable&part=" + YouTubeVideoResource::parts(metadata);
    request.header("Authorization", "Bearer " + accessToken.toUtf8())
        .header("Content-Type", "application/json")
        .header("X-Upload-Content-Type", "video/*")
        .header("X-Upload-Content-Length", QByteArray::number(static_cast<qlonglong>(fileSize)));
    request.body = HttpBody(QJsonDocument(YouTubeVideoResource::json(metadata)).toJson(QJsonDocument::Compact));
    request.idleTimeout = requestTimeout_;
    // The address is checked before sending, so a bad API host fails as an init failure without a
    // request.
    if (const QUrl address = QUrl::fromEncoded(request.url, QUrl::StrictMode);
        !address.isValid() || address.host().isEmpty()) {
        throw YouTubeError::uploadInitFailed();
    }
    const HttpResponse response = run_.send(http_, std::move(request));

    // Success needs both status 200 and a Location header; a 200 without one falls through to the
    // init failure below.
    if (response.status == 200 && response.hasHeader("Location")) {
        const QUrl session = QUrl::fromEncoded(response.header("Location"), QUrl::StrictMode);
        const QString scheme = session.scheme().toLower();
        // The file goes wherever this points, so it must be https; plain http only
        // when the configured API host is itself a local test server.
        const bool secure =
            scheme == QLatin1String("https") ||
            (scheme == QLatin1String("http") && DeploymentSettings::isLocalTestHost(settings_.googleApiHost));
        if (session.isValid() && !session.host().isEmpty() && secure) {
            return session.toEncoded();
        }
    }
    const QString body = utf8OrNothing(response.body);
    // Quota is recognised by status 429 or by either marker in the body; any other refusal is an
    // init failure.
    if (response.status == 429 || body.contains(QLatin1String("rateLimitExceeded")) ||
        body.contains(QLatin1String("RESOURCE_EXHAUSTED"))) {
        throw YouTubeError::uploadFailed(quotaExceeded);
    }
    throw YouTubeError::uploadInitFailed();
}

QString YouTubeResumableUpload::send(const QString& filePath, const QByteArray& sessionAddress,
                                     std::int64_t fileSize) const {
    HttpRequest request;
    request.method = "PUT";
    request.url = sessionAddress;
    // Content-Length comes from the body's size; the session address carries its own authority, no token.
    request.header("Content-Type", "video/*");
    request.body = HttpBody::fromFile(FileRange{filePath, 0, fileSize});
    // Idle, not total: a large file may take hours as long as bytes keep moving.
    request.idleTimeout = requestTimeout_;
    request.totalTimeout = std::chrono::milliseconds(0);
    // The callback holds this tracker by reference, so it is used only while run_.send is running.
    WholePercentProgress progress;
    request.onUploadProgress = [this, &progress](std::int64_t sent, std::int64_t total) {
        if (const std::optional<int> percent = progress.next(sent, total)) {
            // With 1,536 of 3,000 bytes sent the ratio gives 51.2, truncated to 51; it is reported
            // only if it differs from the last value.
            run_.setProgress(*percent, progressMessage(*percent));
        }
    };
    const HttpResponse response = run_.send(http_, std::move(request));
    if (response.status == 200 || response.status == 201) {
        // The new video id is read from the JSON answer's "id" field.
        return JsonRecord::parse(response.body).string(QStringLiteral("id"));
    }
    throw transferRefused(response.status);
}

void YouTubeResumableUpload::addToPlaylist(const QString& videoId, const QString& playlistId,
                                           const QString& accessToken) const {
    const QJsonObject body{
        {QStringLiteral("snippet"),
         QJsonObject{
             {QStringLiteral("playlistId"), playlistId},
             {QStringLiteral("resourceId"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("youtube#video")},
                                                        {QStringLiteral("videoId"), videoId}}},
         }},
    };
    HttpRequest request;
    request.method = "POST";
    request.url = settings_.googleApiHost.toUtf8() + "/youtube/v3/playlistItems?part=snippet";
    request.header("Authorization", "Bearer " + accessToken.toUtf8()).header("Content-Type", "application/json");
    request.body = HttpBody(QJsonDocument(body).toJson(QJsonDocument::Compact));
    request.idleTimeout = requestTimeout_;
    // The response is not inspected; only an exception from run_.send reaches the caller, and
    // runUpload ignores that.
    run_.send(http_, std::move(request));
}

QString YouTubeResumableUpload::watchLink(const QString& videoId) const {
    // Escaped as a query value, so an odd id cannot add to or cut the link.
    return settings_.youTubeWatchHost + QStringLiteral("/watch?") +
           QString::fromLatin1(encodeQuery({{QStringLiteral("v"), videoId}}));
}

// For 51 this gives "Uploading… 51%".
QString YouTubeResumableUpload::progressMessage(int percent) {
    return QStringLiteral("Uploading\u2026 %1%").arg(percent);
}

}  // namespace vellomar
