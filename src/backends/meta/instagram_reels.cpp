#include "backends/meta/instagram_reels.h"

#include "backends/frame/task_cancelled.h"
#include "backends/meta/json_fields.h"
#include "core/errors/instagram_error.h"
#include "core/links/facebook_permalink.h"
#include "core/upload_timeouts.h"

#include <algorithm>

namespace vellomar {

InstagramReels::InstagramReels(const MetaEndpoints& endpoints, const RequestSender& sender, const UploadRun& run)
    : endpoints_(endpoints), sender_(sender), run_(run) {}

QJsonObject InstagramReels::request(const QString& path, const QByteArray& method, const GraphParams& params) const {
    return graphRequest(sender_, endpoints_.graphBase(), path, method, params);
}

QString InstagramReels::createContainer(const QString& igId, const GraphParams& params) const {
    const QJsonObject answer = request(igId + QStringLiteral("/media"), "POST", params);
    const std::optional<QString> id = JsonFields::textMember(answer, "id");
    // The id goes into the next Graph paths: only the shape Graph ids have.
    if (!id || !FacebookPermalink::isGraphObjectId(*id)) {
        throw InstagramError::containerFailed(JsonFields::dump(answer));
    }
    return *id;
}

void InstagramReels::waitForContainer(const QString& containerId, const QString& token,
                                      std::int64_t fileSizeBytes) const {
    const int attempts = UploadTimeouts::instagramProcessingPollAttempts(fileSizeBytes);
    const GraphParams params{{QStringLiteral("fields"), QStringLiteral("status_code,status")},
                             {QStringLiteral("access_token"), token}};
    for (int k = 0; k < attempts; ++k) {
        run_.pause(statusInterval);
        const QJsonObject answer = request(containerId, "GET", params);
        const QString code = JsonFields::textMember(answer, "status_code").value_or(QStringLiteral("IN_PROGRESS"));
        run_.setProgress(std::min(50 + k, 85), QStringLiteral("Processing\u2026 (%1)").arg(code));
        if (code == QLatin1String("FINISHED")) {
            return;
        }
        if (code == QLatin1String("ERROR")) {
            throw InstagramError::processingFailed(
                JsonFields::textMember(answer, "status").value_or(QStringLiteral("Unknown error")));
        }
        if (code == QLatin1String("EXPIRED")) {
            throw InstagramError::processingFailed(QStringLiteral("Container expired. Try uploading again."));
        }
    }
    throw InstagramError::processingFailed(
        UploadTimeouts::timeoutMessage(UploadTimeouts::uploadTimeoutSeconds(fileSizeBytes)));
}

QString InstagramReels::publishContainer(const QString& igId, const QString& containerId, const QString& token) const {
    const QJsonObject answer = request(igId + QStringLiteral("/media_publish"), "POST",
                                       {{QStringLiteral("creation_id"), containerId},
                                        {QStringLiteral("access_token"), token}});
    const std::optional<QString> id = JsonFields::textMember(answer, "id");
    if (!id || !FacebookPermalink::isGraphObjectId(*id)) {
        throw InstagramError::publishFailed(JsonFields::dump(answer));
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
            if (const auto link = JsonFields::textMember(request(mediaId, "GET", params), "permalink")) {
                return *link;
            }
        } catch (const TaskCancelled&) {
        } catch (const std::exception&) {
        }
        if (attempt < permalinkTries) {
            try {
                run_.pause(permalinkPause);
            } catch (const TaskCancelled&) {
            }
        }
    }
    return endpoints_.instagramWebHost + QLatin1Char('/');
}

}  // namespace vellomar
