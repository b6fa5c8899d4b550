/*
 * Decodes one post status answer and sums it up for the publish wait. A failed lifecycle state
 * wins first; a fully published record then gives its id; anything else counts as pending, with
 * its state carried along.
 */
#include "backends/linkedin/linkedin_post_record.h"

#include "platform/json/json_record.h"

namespace vellomar {

PostRecord PostRecord::decode(const QByteArray& body) {
    const JsonRecord json = JsonRecord::parse(body);
    PostRecord record;
    record.id = json.string(QStringLiteral("id"));
    record.lifecycleState = json.string(QStringLiteral("lifecycleState"));
    record.publishedAt = json.optionalInteger(QStringLiteral("publishedAt"));
    // contentStatus is read only when lifecycleStateInfo is present; if either one is missing, it
    // stays absent.
    if (const auto info = json.optionalObject(QStringLiteral("lifecycleStateInfo"))) {
        record.contentStatus = info->optionalString(QStringLiteral("contentStatus"));
    }
    return record;
}

bool PostRecord::isFullyPublished() const {
    // An absent content status counts as ready, but PUBLISHED without publishedAt still counts as
    // pending.
    const bool contentReady = !contentStatus || (*contentStatus != QStringLiteral("PENDING") &&
                                                 *contentStatus != QStringLiteral("PROCESSING"));
    return lifecycleState == QStringLiteral("PUBLISHED") && publishedAt.has_value() && contentReady;
}

PostPublishPoll PostPublishPoll::of(const PostRecord& record) {
    if (record.lifecycleState == QStringLiteral("PUBLISH_FAILED")) {
        return failed();
    }
    if (record.isFullyPublished()) {
        return published(record.id);
    }
    return pending(record.lifecycleState);
}

}  // namespace vellomar
