#pragma once

#include "backends/frame/upload_run.h"
#include "core/models/upload_metadata.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>

namespace vellomar {

// The requests of one YouTube upload: open a resumable session carrying the
// video's metadata, send the whole file to it in one streamed PUT, and add the
// new video to a playlist. Every request goes through the run, so a cancel cuts it.
class YouTubeResumableUpload {
public:
    YouTubeResumableUpload(const HttpClient& http, const DeploymentSettings& settings,
                           std::chrono::milliseconds requestTimeout, const UploadRun& run);

    // The session address. Throws YouTubeError (quota, or uploadInitFailed for
    // any other refusal or an unusable "Location") or NetworkError.
    QByteArray initiate(const UploadMetadata& metadata, std::int64_t fileSize, const QString& accessToken) const;
    // The new video's id. Reports whole-percent progress through the run's guard.
    // Throws YouTubeError by status, NetworkError or JsonDecodingError.
    QString send(const QString& filePath, const QByteArray& sessionAddress, std::int64_t fileSize) const;
    // The answer is not looked at: only a transport failure throws.
    void addToPlaylist(const QString& videoId, const QString& playlistId, const QString& accessToken) const;

    QString watchLink(const QString& videoId) const;
    // "Uploading… 42%"
    static QString progressMessage(int percent);

private:
    const HttpClient& http_;
    const DeploymentSettings& settings_;
    const std::chrono::milliseconds requestTimeout_;
    const UploadRun& run_;
};

}  // namespace vellomar
