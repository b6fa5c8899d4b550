#pragma once

#include "backends/linkedin/linkedin_post_record.h"
#include "backends/linkedin/linkedin_rest.h"
#include "backends/linkedin/linkedin_run_context.h"
#include "core/links/linkedin_permalink.h"

#include <QJsonObject>
#include <QString>

namespace vellomar {

// What a post about an uploaded video says.
struct LinkedInPost {
    QString personURN;
    QString videoURN;
    QString title;
    QString commentary;
    QString visibility;
    bool disableResharing = false;
};

// Post creation, the post status queries and the wait until a post is published.
class LinkedInPostRequests {
public:
    static constexpr int publishPolls = 30;
    static constexpr qsizetype mediaTitleLimit = 400;

    LinkedInPostRequests(const LinkedInRest& rest, const LinkedInPermalink& links) : rest_(rest), links_(links) {}

    // Creates the post, waits for its publication and returns its feed link.
    // Throws LinkedInError, NetworkError, or TaskCancelled from the wait.
    QString createPost(const LinkedInPost& post, const QString& token, const LinkedInRunContext& context) const;

    // Throws LinkedInError::publishFailed, JsonDecodingError or NetworkError.
    PostRecord fetchPostRecord(const QString& urn, const QString& token) const;
    // Any failure of the query reads as unavailable; only cancellation escapes.
    PostPublishPoll fetchPostRecordIfAvailable(const QString& urn, const QString& token) const;
    // The post's id once it is fully published, or the URN asked for when the
    // wait ends without that (two failed queries in a row, all polls used, or
    // the run's budget spent: the post exists by then).
    QString waitForPublishedPost(const QString& urn, const QString& token, const LinkedInRunContext& context) const;

    // The post text: trimmed commentary, else trimmed title, else one blank,
    // with LinkedIn's reserved characters escaped.
    static QString linkedInCommentary(const QString& commentary, const QString& fallbackTitle);
    static QJsonObject postBody(const LinkedInPost& post);

private:
    const LinkedInRest& rest_;
    const LinkedInPermalink& links_;
};

}  // namespace vellomar
