#pragma once

#include "platform/sqlite/sqlite_connection.h"
#include "stores/reel_link_resolver.h"
#include "stores/upload_event.h"

#include <QList>
#include <QString>

#include <optional>
#include <stop_token>

namespace vellomar {

// A Facebook link of the history to rewrite.
struct LinkCorrection {
    qint64 eventId = 0;
    QString facebookURL;

    bool operator==(const LinkCorrection&) const = default;
};

// Old history rows keep Facebook links to a numeric video instead of its reel.
namespace FacebookLinkRepair {

// Only plain ASCII digits may go into a Graph look-up, not every character Unicode calls numeric.
bool isGraphObjectId(const QString& id);

// Looks every qualifying link up, one event at a time, in list order: stored
// events with a Facebook link that is not yet a reel link and names a numeric
// object. Blocks on the network; stops early (with what it has) when asked to.
QList<LinkCorrection> findCorrections(const QList<UploadEvent>& events, ReelLinkResolver& resolver,
                                      const QString& pageToken, const std::optional<QString>& pageId,
                                      std::stop_token stop);

// Rewrites each row's Facebook link, skipping rows that are gone. Run inside
// one write so that a failing statement undoes them all. Throws SqliteError.
void apply(SqliteConnection& connection, const QList<LinkCorrection>& corrections);

}  // namespace FacebookLinkRepair

}  // namespace vellomar
