/*
 * Finds history rows whose Facebook link should be replaced by a reel link, and writes those
 * replacements back. findCorrections only looks links up through the resolver and returns pairs of
 * event id and new link. apply then rewrites those rows on a connection the caller holds inside a
 * write. The two steps share no state, so the corrections can be gathered away from the database
 * and applied afterwards.
 */
#include "stores/facebook_link_repair.h"

#include "stores/upload_event_table.h"

namespace vellomar::FacebookLinkRepair {

bool isGraphObjectId(const QString& id) {
    if (id.isEmpty()) {
        return false;
    }
    // Compares each code unit with '0' to '9' instead of asking QChar::isDigit, so digits from
    // other scripts are rejected; "123" passes and "12a" fails.
    for (const QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

QList<LinkCorrection> findCorrections(const QList<UploadEvent>& events, ReelLinkResolver& resolver,
                                      const QString& pageToken, const std::optional<QString>& pageId,
                                      std::stop_token stop) {
    QList<LinkCorrection> corrections;
    for (const UploadEvent& event : events) {
        // Checked before each look-up, so a stop takes effect between network calls and the
        // corrections found so far are still returned.
        if (stop.stop_requested()) {
            break;
        }
        if (!event.id || !event.facebookURL || resolver.isReelLink(*event.facebookURL)) {
            continue;
        }
        const std::optional<QString> objectId = resolver.storedObjectId(*event.facebookURL);
        if (!objectId || !isGraphObjectId(*objectId)) {
            continue;
        }
        std::optional<QString> link;
        try {
            link = resolver.fetchReelLink(*objectId, pageToken, pageId);
        } catch (const std::exception&) {
            // A failed look-up leaves this link for a later run.
        }
        // A look-up that gives no link, or the same link the row already has, adds no correction.
        if (link && *link != *event.facebookURL) {
            corrections.append({*event.id, *link});
        }
    }
    return corrections;
}

void apply(SqliteConnection& connection, const QList<LinkCorrection>& corrections) {
    const RecordTable<UploadEvent>& table = UploadEventTable::records();
    for (const LinkCorrection& correction : corrections) {
        // Reads the row again so that only its link changes, and a row deleted since the look-up
        // is skipped.
        std::optional<UploadEvent> event = table.fetchOne(connection, correction.eventId);
        if (!event) {
            continue;
        }
        event->facebookURL = correction.facebookURL;
        table.update(connection, *event);
    }
}

}  // namespace vellomar::FacebookLinkRepair
