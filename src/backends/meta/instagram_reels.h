#pragma once

#include "backends/frame/upload_run.h"
#include "backends/meta/graph_request.h"
#include "backends/meta/meta_endpoints.h"
#include "backends/meta/request_sender.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace vellomar {

// The Graph API steps of an Instagram Reel: the media container, the wait for
// Instagram's processing, publishing and the post's link.
class InstagramReels {
public:
    static constexpr std::chrono::seconds statusInterval{5};
    static constexpr int permalinkTries = 4;
    static constexpr std::chrono::seconds permalinkPause{2};

    InstagramReels(const MetaEndpoints& endpoints, const RequestSender& sender, const UploadRun& run);

    // The container id. Throws InstagramError (containerFailed, apiError), a transport failure or TaskCancelled.
    QString createContainer(const QString& igId, const GraphParams& params) const;
    // Returns once the container is FINISHED; throws processingFailed on ERROR,
    // EXPIRED or when the attempts for the file's size are used up.
    void waitForContainer(const QString& containerId, const QString& token, std::int64_t fileSizeBytes) const;
    // The published media id. Throws publishFailed, apiError, a transport failure or TaskCancelled.
    QString publishContainer(const QString& igId, const QString& containerId, const QString& token) const;
    // The post's link, or the Instagram front page after four failed tries. Never fails.
    QString fetchPermalink(const QString& mediaId, const QString& token) const;

private:
    QJsonObject request(const QString& path, const QByteArray& method, const GraphParams& params) const;

    const MetaEndpoints& endpoints_;
    const RequestSender& sender_;
    const UploadRun& run_;
};

}  // namespace vellomar
