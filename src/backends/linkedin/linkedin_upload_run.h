#pragma once

#include "backends/frame/upload_run.h"
#include "backends/linkedin/linkedin_run_context.h"
#include "backends/linkedin/linkedin_tokens.h"
#include "core/keychain/keychain_manager.h"
#include "platform/deployment_settings.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vellomar {

// What the user asked LinkedIn to publish.
struct LinkedInUploadRequest {
    QUrl videoURL;
    QString title;
    QString commentary;
    QString visibility;
    bool disableResharing = false;
    std::optional<QUrl> coverURL;
};

// One LinkedIn upload from the file to a published post: a private copy,
// initialise, the parts, the cover, finalise, the wait for LinkedIn's
// processing, the post and its publication.
class LinkedInUploadRun {
public:
    static constexpr std::int64_t largestFile = 500LL * 1024 * 1024;
    static constexpr int statusPolls = 150;
    static inline const QString doneMessage = QStringLiteral("Posted to LinkedIn!");

    // `startBudget` records the run's budget in the backend.
    LinkedInUploadRun(const LinkedInRunContext& context, const KeychainManager& keychain,
                      const DeploymentSettings& settings, std::function<void(const LinkedInUploadBudget&)> startBudget)
        : context_(context), keychain_(keychain), settings_(settings), startBudget_(std::move(startBudget)) {}

    // The post's link; throws whatever ended the run.
    QString execute(const LinkedInUploadRequest& request) const;

    // Whether a refused post creation is worth another try once the video is available again.
    static bool isRetryablePublishError(const QString& text);

private:
    const LinkedInRunContext& context_;
    const KeychainManager& keychain_;
    const DeploymentSettings& settings_;
    std::function<void(const LinkedInUploadBudget&)> startBudget_;
};

}  // namespace vellomar
