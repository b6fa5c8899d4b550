#pragma once

#include "core/services/backend_interfaces.h"
#include "core/services/backend_service.h"

#include <optional>

namespace vellomar {

class FacebookService : public BackendService<FacebookBackend> {
    Q_OBJECT

public:
    explicit FacebookService(std::shared_ptr<FacebookBackend> backend, KeychainManager keychain,
                             PollSettings polling = {}, QObject* parent = nullptr);

    void upload(const QUrl& videoURL, const QString& caption, const QString& title, bool postToFeed,
                const std::optional<QUrl>& coverURL);

    // The stored Page name, absent when none is stored.
    const std::optional<QString>& connectedPageName() const { return connectedPageName_; }

    QFuture<void> refreshConfigured() override;
    QFuture<void> disconnect() override;

    // The browser sign-in address. Fails with the backend's error, or FacebookError::apiError without one.
    QFuture<QUrl> oauthURL();
    // Tries the Page through a stored Instagram sign-in first and then gives no
    // address; otherwise the browser sign-in address. Fails as oauthURL().
    QFuture<std::optional<QUrl>> connectFacebook();

Q_SIGNALS:
    void connectedPageNameChanged();

private:
    void setConnectedPageName(const std::optional<QString>& name);

    std::optional<QString> connectedPageName_;
};

}  // namespace vellomar
