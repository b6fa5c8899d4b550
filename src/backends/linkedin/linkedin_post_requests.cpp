/*
 * Builds the post for an uploaded video, creates it through the REST client, then polls its status
 * until it is published or rejected, or until the wait gives up. createPost checks the URN that
 * comes back and builds the feed link from whatever waitForPublishedPost returns. The wait turns
 * each query into a PostPublishPoll through fetchPostRecordIfAvailable, reports progress between
 * 93 and 99 percent, and pauses two seconds between queries through the run, so a cancel ends it
 * early.
 */
#include "backends/linkedin/linkedin_post_requests.h"

#include "core/errors/linkedin_error.h"
#include "core/graphemes.h"

#include <QJsonArray>

#include <algorithm>

namespace vellomar {
namespace {

using namespace std::chrono_literals;

const QString publishingMessage = QStringLiteral("LinkedIn is publishing your post\u2026");
const QString finishingMessage = QStringLiteral("LinkedIn: finishing up\u2026");

// Only a grapheme of one code unit can be reserved, so a reserved character carrying a combining
// mark is never escaped.
bool isReserved(const QString& character) {
    static const QString reserved = QStringLiteral("|{}@[]()<>#\\*_~");
    return character.size() == 1 && reserved.contains(character.at(0));
}

}  // namespace

QString LinkedInPostRequests::linkedInCommentary(const QString& commentary, const QString& fallbackTitle) {
    QString text = commentary.trimmed();
    if (text.isEmpty()) {
        text = fallbackTitle.trimmed();
    }
    if (text.isEmpty()) {
        return QStringLiteral(" ");
    }
    QString escaped;
    // Room is reserved for the worst case, where every character is escaped.
    escaped.reserve(text.size() * 2);
    // Whole user-perceived characters: a "#" carrying a combining mark is not the reserved "#".
    for (const QString& character : graphemes(text)) {
        // Worked: Hi #team_1 becomes Hi \#team\_1.
        if (isReserved(character)) {
            escaped.append(QLatin1Char('\\'));
        }
        escaped.append(character);
    }
    return escaped;
}

QJsonObject LinkedInPostRequests::postBody(const LinkedInPost& post) {
    // The media title is cut to its first 400 graphemes and left out when empty; the commentary
    // still falls back to the full, uncut title.
    QJsonObject media{{QStringLiteral("id"), post.videoURN}};
    if (!post.title.isEmpty()) {
        media.insert(QStringLiteral("title"), leadingGraphemes(post.title, mediaTitleLimit));
    }
    return QJsonObject{
        {QStringLiteral("author"), post.personURN},
        {QStringLiteral("commentary"), linkedInCommentary(post.commentary, post.title)},
        {QStringLiteral("visibility"), post.visibility},
        {QStringLiteral("distribution"), QJsonObject{{QStringLiteral("feedDistribution"), QStringLiteral("MAIN_FEED")},
                                                     {QStringLiteral("targetEntities"), QJsonArray()},
                                                     {QStringLiteral("thirdPartyDistributionChannels"), QJsonArray()}}},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("media"), media}}},
        {QStringLiteral("lifecycleState"), QStringLiteral("PUBLISHED")},
        {QStringLiteral("isReshareDisabledByAuthor"), post.disableResharing},
    };
}

QString LinkedInPostRequests::createPost(const LinkedInPost& post, const QString& token,
                                         const LinkedInRunContext& context) const {
    const HttpResponse response =
        rest_.send(rest_.jsonRequest(QStringLiteral("/rest/posts"), token, 60s, postBody(post)));
    const long status = LinkedInRest::statusOf(response);
    // Only 201 counts as created; even a 200 is reported as a publish failure, carrying the API's
    // error body.
    if (status != 201) {
        throw LinkedInError::publishFailed(LinkedInRest::apiErrorBody(status, response.body));
    }
    // The new post's id is read from the X-RestLi-Id header, not from the body.
    const QString urn = LinkedInPermalink::normalizePostURN(QString::fromUtf8(response.header("X-RestLi-Id")));
    if (urn.isEmpty()) {
        throw LinkedInError::publishFailed(QStringLiteral("LinkedIn did not return a post ID."));
    }
    // The id goes into request paths and into the link kept in the history.
    if (!LinkedInRest::isPlainURN(urn)) {
        throw LinkedInError::publishFailed(QStringLiteral("Invalid post URN."));
    }
    // Even when the wait gives up, a link is still returned, built from the created URN.
    return links_.feedURL(waitForPublishedPost(urn, token, context));
}

PostRecord LinkedInPostRequests::fetchPostRecord(const QString& urn, const QString& token) const {
    // The URN is normalised again and must form a path segment; otherwise the query fails before
    // any request is made.
    const auto segment = LinkedInRest::urnPathSegment(LinkedInPermalink::normalizePostURN(urn));
    if (!segment) {
        throw LinkedInError::publishFailed(QStringLiteral("Invalid post URN."));
    }
    const HttpResponse response = rest_.send(rest_.request(
        "GET", QStringLiteral("/rest/posts/") + *segment + QStringLiteral("?viewContext=AUTHOR"), token, 30s));
    const long status = LinkedInRest::statusOf(response);
    if (status != 200) {
        throw LinkedInError::publishFailed(QStringLiteral("Post status check failed ") +
                                           LinkedInRest::apiErrorBody(status, response.body));
    }
    // A decoding failure escapes as JsonDecodingError, which fetchPostRecordIfAvailable treats
    // like any other failed query.
    return PostRecord::decode(response.body);
}

PostPublishPoll LinkedInPostRequests::fetchPostRecordIfAvailable(const QString& urn, const QString& token) const {
    try {
        return PostPublishPoll::of(fetchPostRecord(urn, token));
    } catch (const std::exception&) {
        // TaskCancelled is no std::exception: a cancel still ends the wait.
        return PostPublishPoll::unavailable();
    }
}

QString LinkedInPostRequests::waitForPublishedPost(const QString& urn, const QString& token,
                                                   const LinkedInRunContext& context) const {
    const QString normalised = LinkedInPermalink::normalizePostURN(urn);
    // Elapsed time for the progress figures is counted from here, not from when the post was
    // created.
    const QDateTime start = context.now();
    // Set by an unavailable poll and cleared by a pending one; two unavailable polls in a row end
    // the wait.
    bool previousUnavailable = false;
    // At most 30 queries, each followed by a 2-second pause, so about a minute of pausing plus the
    // time the queries take.
    for (int attempt = 0; attempt < publishPolls; ++attempt) {
        // Cancellation is checked before the budget, so a cancel between polls ends the run
        // instead of returning the URN.
        context.run().throwIfCancelled();
        // The post exists: a spent budget ends the wait, not the upload.
        if (context.budgetExceeded()) {
            return normalised;
        }
        const PostPublishPoll poll = fetchPostRecordIfAvailable(normalised, token);
        // Whole seconds since the start, rounded down.
        const int seconds = static_cast<int>(start.msecsTo(context.now()) / 1000);
        switch (poll.kind) {
        case PostPublishPoll::Kind::published: {
            // The id ends up in the link: only a plain URN is taken from the answer.
            const QString id = LinkedInPermalink::normalizePostURN(poll.text);
            // A published answer whose id is not a plain URN falls back to the URN that was asked
            // for.
            return LinkedInRest::isPlainURN(id) ? id : normalised;
        }
        case PostPublishPoll::Kind::failed:
            throw LinkedInError::publishFailed(QStringLiteral("LinkedIn rejected the post during processing."));
        case PostPublishPoll::Kind::unavailable:
            if (previousUnavailable) {
                return normalised;
            }
            // Worked: 25 s in gives 93 + 2 = 95; from 60 s on, the min holds it at 99.
            context.run().setProgress(93 + std::min(seconds / 10, 6), publishingMessage);
            previousUnavailable = true;
            break;
        case PostPublishPoll::Kind::pending: {
            // From the sixteenth attempt on, the figure is at least 94, even if the clock shows
            // under ten seconds.
            const int floor = attempt >= 15 ? 1 : 0;
            // Past 69 s the formula would go above 99 (80 s would give 101), so it is held at 99;
            // 45 s gives 97.
            const int percent = seconds > 69 ? 99 : 93 + std::max(seconds / 10, floor);
            context.run().setProgress(
                percent, poll.text == QStringLiteral("PUBLISH_REQUESTED") ? publishingMessage : finishingMessage);
            previousUnavailable = false;
            break;
        }
        }
        // The pause also follows the last attempt, and it ends early with TaskCancelled once stop
        // is requested.
        context.run().pause(2s);
    }
    return normalised;
}

}  // namespace vellomar
