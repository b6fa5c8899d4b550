/*
 * Carries one LinkedIn upload from the user's file to the link of a published post. `execute`
 * needs an access token and a stored person URN. It copies the video privately, starts the budget,
 * then runs initialise, the parts, the optional cover and finalise in that order, each step using
 * the plan that initialise returned. `PublishWait` then polls the video's status. It re-finalises
 * while LinkedIn still waits for the upload, and creates the post once the video is available.
 * Only refusals that `isRetryablePublishError` accepts are retried.
 */
#include "backends/linkedin/linkedin_upload_run.h"

#include "backends/linkedin/linkedin_part_upload.h"
#include "backends/linkedin/linkedin_post_requests.h"
#include "backends/linkedin/linkedin_video_requests.h"
#include "core/described_error.h"
#include "core/errors/linkedin_error.h"
#include "core/links/linkedin_permalink.h"
#include "core/upload_timeouts.h"
#include "platform/private_temp_copy.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vellomar {
namespace {

using namespace std::chrono_literals;

const QString copyPrefix = QStringLiteral("vellomar-li-");
const QString tooLargeText = QStringLiteral("Video must be under 500 MB for LinkedIn.");
const QString processingMessage = QStringLiteral("Processing\u2026");

std::int64_t sizeOf(const QString& path) {
    struct stat info {};
    // The copy's path is passed in the file system's encoding, and a failure is reported with the
    // errno text.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        throw std::runtime_error("Could not read the attributes of the video copy: " +
                                 std::string(std::strerror(errno)));
    }
    return info.st_size;
}

// Copies the video privately into `copy` and returns the copy's size.
std::int64_t copyVideo(const QUrl& videoURL, PrivateTempCopy::ScopedRemoval& copy) {
    try {
        // The limit is checked on the source, so an oversized video is never copied.
        copy.path = PrivateTempCopy::copy(videoURL.toLocalFile(), copyPrefix, LinkedInUploadRun::largestFile);
    } catch (const PrivateTempCopy::TooLarge&) {
        throw LinkedInError::uploadFailed(tooLargeText);
    }
    // The size is read from the copy, not from the source, so the number sent to initialise
    // matches the bytes that will be uploaded.
    const std::int64_t fileSize = sizeOf(copy.path);
    if (fileSize <= 0) {
        throw LinkedInError::uploadFailed(QStringLiteral("Video file is empty."));
    }
    // A file of exactly largestFile, 524,288,000 bytes, is still accepted; only larger ones are
    // refused.
    if (fileSize > LinkedInUploadRun::largestFile) {
        throw LinkedInError::uploadFailed(tooLargeText);
    }
    return fileSize;
}

// The status loop after the upload was finalised: waits for LinkedIn to process the
// video, confirms the upload again while LinkedIn still waits for it, and posts once
// the video is available.
struct PublishWait {
    const LinkedInRunContext& context;
    const LinkedInVideoRequests& video;
    const LinkedInPostRequests& posts;
    const LinkedInUploadPlan& plan;
    const QStringList& partIds;
    const QString& token;

    // The post's link.
    QString publish(const LinkedInPost& post, std::int64_t fileSize) const {
        const UploadRun& run = context.run();
        run.setProgress(92, QStringLiteral("Publishing post\u2026"));
        const QDateTime loopStart = context.now();
        const int maxWaiting = UploadTimeouts::linkedInWaitingUploadMaxAttempts(fileSize, 2);
        // For example, a maxWaiting of 60 puts the first re-finalise at attempt 20; any maxWaiting
        // of 44 or less puts it at attempt 15.
        const int firstRefinalize = maxWaiting > 44 ? maxWaiting / 3 : 15;
        int refinalizeCount = 0;
        int lastRefinalize = -1;
        // Once PROCESSING or AVAILABLE has been seen, a later WAITING_UPLOAD neither re-finalises
        // nor ends the wait; it is waited out like processing.
        bool seenProcessing = false;
        std::optional<QString> lastPublishError;

        for (int attempt = 0;; ++attempt) {
            run.throwIfCancelled();
            context.throwIfUploadBudgetExceeded();
            const LinkedInVideoStatus status = video.fetchVideoStatus(plan.videoURN, token);
            const QString& state = status.status;
            if (state == QStringLiteral("PROCESSING_FAILED")) {
                throw LinkedInError::uploadFailed(
                    QStringLiteral("LinkedIn video processing failed: ") +
                    status.processingFailureReason.value_or(QStringLiteral("unknown reason")));
            }
            if (state == QStringLiteral("PROCESSING") || state == QStringLiteral("AVAILABLE")) {
                seenProcessing = true;
            }

            bool waitAsProcessing = true;
            if (state == QStringLiteral("WAITING_UPLOAD") && !seenProcessing) {
                const bool noRefinalizeYet = lastRefinalize < 0;
                // At most two re-finalises, the second at least 15 attempts after the first: with
                // firstRefinalize 15, they fall on attempts 15 and 30.
                if (attempt >= firstRefinalize && refinalizeCount < 2 &&
                    (noRefinalizeYet || attempt >= lastRefinalize + 15)) {
                    run.setProgress(93, QStringLiteral("Confirming upload\u2026"));
                    video.finalizeUpload(plan.videoURN, plan.uploadToken, partIds, token);
                    run.pause(2s);
                    lastRefinalize = attempt;
                    ++refinalizeCount;
                    waitAsProcessing = false;
                } else if (attempt >= maxWaiting && (noRefinalizeYet || attempt >= lastRefinalize + 45)) {
                    throw LinkedInError::uploadFailed(
                        QStringLiteral("LinkedIn did not confirm your upload in time. Try uploading again."));
                }
            } else if (state == QStringLiteral("AVAILABLE")) {
                if (std::optional<QString> link = tryPost(post, lastPublishError)) {
                    return *link;
                }
                // tryPost has already paused after a retryable refusal, so the loop does not pause
                // again.
                waitAsProcessing = false;
            }

            if (waitAsProcessing) {
                const int seconds = static_cast<int>(loopStart.msecsTo(context.now()) / 1000);
                // The offset is whole seconds divided by 25, capped at 7: 50 s in shows 94, and
                // from 175 s on the bar stays at 99.
                run.setProgress(92 + std::min(seconds / 25, 7), processingMessage);
                run.pause(2s);
            }

            // Reached only when this attempt neither returned a link nor threw, so the 150th poll,
            // attempt 149, ends the run with the latest state and any last refusal.
            if (attempt == LinkedInUploadRun::statusPolls - 1) {
                const QString ending =
                    lastPublishError ? QStringLiteral("). Last error: ") + *lastPublishError : QStringLiteral(").");
                throw LinkedInError::publishFailed(context.budget().timeoutMessage() +
                                                   QStringLiteral(" (video status: ") + state + ending);
            }
        }
    }

    // The post's link; none after a refusal worth another try, kept in `lastPublishError`.
    std::optional<QString> tryPost(const LinkedInPost& post, std::optional<QString>& lastPublishError) const {
        try {
            return posts.createPost(post, token, context);
        } catch (const std::exception& error) {
            // Read as LinkedIn said it; the final record redacts what it quotes.
            const QString text = describedText(error);
            if (!LinkedInUploadRun::isRetryablePublishError(text)) {
                // A refusal not worth retrying is rethrown unchanged, keeping its original type.
                throw;
            }
            lastPublishError = text;
            context.run().pause(2s);
            return std::nullopt;
        }
    }
};

}  // namespace

bool LinkedInUploadRun::isRetryablePublishError(const QString& text) {
    const QString lower = text.toLower();
    // Checked first, so a text naming 401, 403 or 404 in the "(status)" form that apiErrorBody
    // writes is never retried, even when it also mentions a waiting phrase.
    for (const char* refused : {"(401)", "(403)", "(404)"}) {
        if (lower.contains(QLatin1String(refused))) {
            return false;
        }
    }
    // For example, "(400) MEDIA_ASSET_WAITING_UPLOAD" lowercases to contain
    // "media_asset_waiting_upload" and is retried.
    for (const char* phrase : {"media_asset_waiting_upload", "waiting upload", "not yet available", "still processing",
                               "asset is processing"}) {
        if (lower.contains(QLatin1String(phrase))) {
            return true;
        }
    }
    return false;
}

QString LinkedInUploadRun::execute(const LinkedInUploadRequest& request) const {
    const UploadRun& run = context_.run();
    const LinkedInRest rest(settings_.linkedInRestHost, context_.sender());
    // The tokens send through the same context_.sender() as the upload requests, so a token
    // refresh during the run takes the run's own path.
    const LinkedInTokens tokens(keychain_, settings_, context_.sender(), [this] { return context_.now(); });
    const LinkedInVideoRequests video(rest);
    const LinkedInPartUpload parts(context_, DeploymentSettings::isLocalTestHost(settings_.linkedInRestHost));
    const LinkedInPermalink links(settings_);
    const LinkedInPostRequests posts(rest, links);

    // Fetched before the copy, so a sign-in problem ends the run before any file work.
    const QString token = tokens.validAccessToken();
    const std::optional<QString> personURN = keychain_.load(KeychainKey::liPersonId);
    if (!personURN) {
        keychain_.throwIfUnreachable();
        throw LinkedInError::notAuthenticated();
    }

    // Removed however the run ends, once it exists.
    PrivateTempCopy::ScopedRemoval copy;
    const std::int64_t fileSize = copyVideo(request.videoURL, copy);
    // The budget starts after the copy and its size checks, so copying time does not count against
    // it, and a refused file records no budget.
    startBudget_(LinkedInUploadBudget::startingAt(context_.now(), fileSize));

    run.setProgress(5, QStringLiteral("Initializing upload\u2026"));
    // Whether a cover was given decides whether LinkedIn is asked for a thumbnail upload URL.
    const LinkedInUploadPlan plan = video.initializeUpload(*personURN, fileSize, token, request.coverURL.has_value());

    run.setProgress(10, QStringLiteral("Uploading video\u2026"));
    // The part ids returned here go into finalise, and into any re-finalise during the wait.
    const QStringList partIds = parts.uploadChunks(copy.path, fileSize, plan.instructions);

    if (request.coverURL) {
        // A cover was asked for but the plan has no URL for it, so the run stops before
        // finalising.
        if (!plan.thumbnailUploadUrl) {
            throw LinkedInError::uploadFailed(
                QStringLiteral("LinkedIn did not return a cover photo upload URL. Try again without a cover photo."));
        }
        run.setProgress(88, QStringLiteral("Uploading cover photo\u2026"));
        parts.uploadThumbnail(request.coverURL->toLocalFile(), *plan.thumbnailUploadUrl);
    }

    run.setProgress(90, QStringLiteral("Finalizing\u2026"));
    video.finalizeUpload(plan.videoURN, plan.uploadToken, partIds, token);
    run.pause(1s);

    const LinkedInPost post{*personURN,         plan.videoURN,      request.title,
                            request.commentary, request.visibility, request.disableResharing};
    // PublishWait holds references to execute's locals; they stay valid because publish returns
    // before execute does.
    const PublishWait wait{context_, video, posts, plan, partIds, token};
    return wait.publish(post, fileSize);
}

}  // namespace vellomar
