#pragma once

#include "core/services/backend_interfaces.h"
#include "core/services/backend_service.h"

namespace vellomar {

class LinkedInService : public BackendService<LinkedInBackend> {
    Q_OBJECT

public:
    explicit LinkedInService(std::shared_ptr<LinkedInBackend> backend, KeychainManager keychain,
                             PollSettings polling = {}, QObject* parent = nullptr);

    void upload(const QUrl& videoURL, const QString& title, const QString& commentary, const QString& visibility,
                bool disableResharing, const std::optional<QUrl>& coverURL);

    // The backend's answer, which may renew the access token off the main thread.
    QFuture<void> refreshConfigured() override;
    // The backend deletes the LinkedIn items and ends a waiting sign-in itself.
    QFuture<void> disconnect() override;

    // Passed to the backend unchanged.
    QFuture<void> startAuth();
    std::optional<QString> lastAuthError() const;
};

}  // namespace vellomar
