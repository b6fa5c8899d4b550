/*
 * Builds what one history card shows from an upload event, and reads it back as one line for a
 * screen reader. of() merges the succeeded, failed and cancelled keys into display order and dims
 * the failed and cancelled ones. It fetches links only when the card is not all failed, and gives
 * each dimmed key an error row. spoken() uses only these fields plus the date and title passed in.
 */
#include "window/history_card_content.h"

#include "window/platform_pill.h"

namespace vellomar {
namespace {

// Taken by value so the joined lists can be deduplicated in place; a key listed both as a platform
// and as failed appears once.
QStringList uniqueInDisplayOrder(QStringList keys) {
    keys.removeDuplicates();
    return PlatformPill::ordered(keys);
}

// A key other than these four never has stored text, so it gets only "Cancelled" or nothing.
std::optional<QString> errorFor(const UploadEvent& event, const QString& key) {
    const std::optional<QString>* stored = nullptr;
    if (key == QLatin1String("instagram")) stored = &event.instagramError;
    if (key == QLatin1String("youtube")) stored = &event.youtubeError;
    if (key == QLatin1String("facebook")) stored = &event.facebookError;
    if (key == QLatin1String("linkedin")) stored = &event.linkedinError;
    // A stored text wins, even an empty one.
    if (stored && *stored) {
        return **stored;
    }
    // Reached only without a stored text, so a platform both failed and cancelled shows its error.
    if (event.cancelledPlatforms.contains(key)) {
        return QStringLiteral("Cancelled");
    }
    return std::nullopt;
}

}  // namespace

HistoryCardContent HistoryCardContent::of(const UploadEvent& event, const PostLinks& links) {
    HistoryCardContent content;
    content.platforms = uniqueInDisplayOrder(event.platforms + event.failedPlatforms + event.cancelledPlatforms);
    content.dimmed = uniqueInDisplayOrder(event.failedPlatforms + event.cancelledPlatforms);
    content.expandable = !content.dimmed.isEmpty();
    // Starts true only for a non-empty platform list, then any key not dimmed clears it: platforms
    // [youtube, facebook] with failed [facebook] leaves youtube undimmed, so false. An empty list
    // is never all failed.
    content.allFailed = !event.platforms.isEmpty();
    for (const QString& key : event.platforms) {
        if (!content.dimmed.contains(key)) {
            content.allFailed = false;
        }
    }
    if (!content.allFailed) {
        // An all-failed card has no links; spoken() then says "All failed" in their place.
        content.links = links.of(event);
    }
    // Rows follow the dimmed keys' display order; a row with no text still shows the pill.
    for (const QString& key : content.dimmed) {
        content.errorRows.append({key, errorFor(event, key)});
    }
    return content;
}

QString HistoryCardContent::spoken(const QString& dateText, const QString& title, bool expanded) const {
    QStringList parts{dateText};
    if (!title.isEmpty()) parts.append(title);
    for (const QString& key : platforms) {
        parts.append(PlatformPill::name(key) +
                     (dimmed.contains(key) ? QStringLiteral(" failed or cancelled") : QString()));
    }
    if (allFailed) parts.append(QStringLiteral("All failed"));
    for (const PostLinks::Link& link : links) parts.append(link.label);
    // Error rows are read only while the card is expanded, the same time they are shown.
    if (expanded) {
        for (const ErrorRow& row : errorRows) {
            parts.append(PlatformPill::name(row.platform) + (row.text ? QStringLiteral(": ") + *row.text : QString()));
        }
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace vellomar
