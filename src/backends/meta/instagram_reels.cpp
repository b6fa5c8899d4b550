/*
 * Runs the Graph API steps that publish a Reel, each through graphRequest with the configured
 * Graph base. A caller creates a container on the account's media edge, waits until it is
 * FINISHED, publishes it by creation id, then fetches the post's link. The id returned by each
 * step becomes the path or a parameter of the next, so each one must have the Graph object shape.
 * Pauses and progress go through the shared upload run, and its pause can throw TaskCancelled.
 */
#include "backends/meta/instagram_reels.h"

#include "backends/frame/task_cancelled.h"
#include "core/errors/instagram_error.h"
#include "core/links/facebook_permalink.h"
#include "core/upload_timeouts.h"
#include "platform/json/json_record.h"

#include <QJsonDocument>

#include <algorithm>

namespace vellomar {
namespace {

// Compact JSON of an answer, for failure texts.
QString answerText(const QJsonObject& answer) {
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

}  // namespace

InstagramReels::InstagramReels(const MetaEndpoints& endpoints, const RequestSender& sender, const UploadRun& run)
    : endpoints_(endpoints), sender_(sender), run_(run) {}

QJsonObject InstagramReels::request(const QString& path, const QByteArray& method, const GraphParams& params) const {
    return graphRequest(sender_, endpoints_.graphBase(), path, method, params);
}

QString InstagramReels::createContainer(const QString& igId, const GraphParams& params) const {
    const JsonRecord answer(request(igId + QStringLiteral("/media"), "POST", params));
    const std::optional<QString> id = answer.textIfAny(QStringLiteral("id"));
    // The id goes into the next Graph paths: only the shape Graph ids have.
    if (!id || !FacebookPermalink::isGraphObjectId(*id)) {
        // The whole answer goes into the failure, so an answer without a usable id still shows
        // what came back.
        throw InstagramError::containerFailed(answerText(answer.members()));
    }
    return *id;
}

void InstagramReels::waitForContainer(const QString& containerId, const QString& token,
                                      std::int64_t fileSizeBytes) const {
    // The number of polls grows with the file size. With 5-second pauses, the wait lasts about
    // attempts × 5 s plus the request times.
    const int attempts = UploadTimeouts::instagramProcessingPollAttempts(fileSizeBytes);
    const GraphParams params{{QStringLiteral("fields"), QStringLiteral("status_code,status")},
                             {QStringLiteral("access_token"), token}};
    for (int k = 0; k < attempts; ++k) {
        // The pause comes before each poll, so a fresh container gets 5 seconds first; a cancel
        // ends the wait here.
        run_.pause(statusInterval);
        const JsonRecord answer(request(containerId, "GET", params));
        // A missing or non-text status_code counts as IN_PROGRESS, so polling continues.
        const QString code = answer.textIfAny(QStringLiteral("status_code")).value_or(QStringLiteral("IN_PROGRESS"));
        // Progress climbs one point per poll from 50 and stops at 85: poll 0 shows 50, and poll 35
        // and later show 85.
        run_.setProgress(std::min(50 + k, 85), QStringLiteral("Processing\u2026 (%1)").arg(code));
        if (code == QLatin1String("FINISHED")) {
            return;
        }
        if (code == QLatin1String("ERROR")) {
            throw InstagramError::processingFailed(
                answer.textIfAny(QStringLiteral("status")).value_or(QStringLiteral("Unknown error")));
        }
        if (code == QLatin1String("EXPIRED")) {
            throw InstagramError::processingFailed(QStringLiteral("Container expired. Try uploading again."));
        }
    }
    // Reached only when every attempt saw a status other than FINISHED, ERROR or EXPIRED.
    throw InstagramError::processingFailed(
        UploadTimeouts::timeoutMessage(UploadTimeouts::uploadTimeoutSeconds(fileSizeBytes)));
}

QString InstagramReels::publishContainer(const QString& igId, const QString& containerId, const QString& token) const {
    const JsonRecord answer(
        request(igId + QStringLiteral("/media_publish"), "POST",
                {{QStringLiteral("creation_id"), containerId}, {QStringLiteral("access_token"), token}}));
    const std::optional<QString> id = answer.textIfAny(QStringLiteral("id"));
    if (!id || !FacebookPermalink::isGraphObjectId(*id)) {
        throw InstagramError::publishFailed(answerText(answer.members()));
    }
    return *id;
}

QString InstagramReels::fetchPermalink(const QString& mediaId, const QString& token) const {
    const GraphParams params{{QStringLiteral("fields"), QStringLiteral("permalink")},
                             {QStringLiteral("access_token"), token}};
    // The Reel is published: a cancel here only shortens the pauses, and a
    // request that cannot go out counts as a failed try.
    for (int attempt = 1; attempt <= permalinkTries; ++attempt) {
        try {
            // An answer without a text permalink counts as a failed try, the same as a thrown one.
            if (const auto link = JsonRecord(request(mediaId, "GET", params)).textIfAny(QStringLiteral("permalink"))) {
                return *link;
            }
        } catch (const TaskCancelled&) {
        } catch (const std::exception&) {
        }
        // There is no pause after the last try, so four tries take at most three 2-second pauses.
        if (attempt < permalinkTries) {
            try {
                run_.pause(permalinkPause);
            } catch (const TaskCancelled&) {
            }
        }
    }
    // The fallback is the Instagram web host with '/' appended.
    return endpoints_.instagramWebHost + QLatin1Char('/');
}

}  // namespace vellomar
