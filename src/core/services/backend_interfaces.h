#pragma once

#include "core/models/upload_metadata.h"
#include "core/services/backend_progress.h"
#include "core/services/sign_in_outcome.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vellomar {

// What a platform service needs of its backend. Every operation may throw,
// except LinkedInBackend::lastAuthError and signInOutcome. upload, pollProgress,
// cancelUpload, resetProgress and signInOutcome only touch memory and return at
// once; the others may touch the network and are called off the main thread.

class FacebookBackend {
public:
    virtual ~FacebookBackend() = default;
    virtual void upload(const QUrl& videoURL, const QString& caption, const QString& title, bool postToFeed,
                        const std::optional<QUrl>& coverURL) = 0;
    virtual BackendProgress pollProgress() = 0;
    virtual void cancelUpload() = 0;
    virtual void resetProgress() = 0;
    virtual bool isConfigured() = 0;
    virtual std::optional<QUrl> oauthURL() = 0;
    virtual void setup() = 0;
    // Ends a sign-in that still waits for its code, so it cannot write credentials after a disconnect.
    virtual void cancelSignIn() = 0;
    // The latest sign-in that oauthURL or startAuth started.
    virtual SignInOutcome signInOutcome() const noexcept = 0;
};

class InstagramBackend {
public:
    virtual ~InstagramBackend() = default;
    virtual void upload(const QUrl& videoURL, const QString& caption, bool shareToFeed,
                        const std::optional<QUrl>& coverURL) = 0;
    virtual BackendProgress pollProgress() = 0;
    virtual void cancelUpload() = 0;
    virtual void resetProgress() = 0;
    virtual bool isConfigured() = 0;
    virtual QUrl oauthURL() = 0;
    virtual void setup() = 0;
    virtual void cancelSignIn() = 0;
    // The latest sign-in that oauthURL or startAuth started.
    virtual SignInOutcome signInOutcome() const noexcept = 0;
};

class LinkedInBackend {
public:
    virtual ~LinkedInBackend() = default;
    virtual void upload(const QUrl& videoURL, const QString& title, const QString& commentary,
                        const QString& visibility, bool disableResharing, const std::optional<QUrl>& coverURL) = 0;
    virtual BackendProgress pollProgress() = 0;
    virtual void cancelUpload() = 0;
    virtual void resetProgress() = 0;
    virtual bool isConfigured() = 0;
    virtual void startAuth() = 0;
    // Also ends a sign-in that still waits for its code.
    virtual void disconnect() = 0;
    virtual std::optional<QString> lastAuthError() noexcept = 0;
    // The latest sign-in that oauthURL or startAuth started.
    virtual SignInOutcome signInOutcome() const noexcept = 0;
};

class YouTubeBackend {
public:
    virtual ~YouTubeBackend() = default;
    virtual void upload(const QUrl& videoURL, const UploadMetadata& metadata) = 0;
    virtual BackendProgress pollProgress() = 0;
    virtual void cancelUpload() = 0;
    virtual void resetProgress() = 0;
    virtual bool isConfigured() = 0;
    virtual void startAuth() = 0;
    virtual void cancelSignIn() = 0;
    // The latest sign-in that oauthURL or startAuth started.
    virtual SignInOutcome signInOutcome() const noexcept = 0;
};

}  // namespace vellomar
