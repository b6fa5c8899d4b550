#pragma once

#include "core/models/upload_metadata.h"
#include "core/services/backend_interfaces.h"
#include "core/services/backend_service.h"

namespace vellomar {

class YouTubeService : public BackendService<YouTubeBackend> {
    Q_OBJECT

public:
    explicit YouTubeService(std::shared_ptr<YouTubeBackend> backend, KeychainManager keychain,
                            PollSettings polling = {}, QObject* parent = nullptr);

    void upload(const QUrl& videoURL, const UploadMetadata& metadata);

    // The backend's answer, which may renew the access token off the main thread.
    QFuture<void> refreshConfigured() override;
    QFuture<void> disconnect() override;

    // Passed to the backend unchanged.
    QFuture<void> startAuth();
};

}  // namespace vellomar
