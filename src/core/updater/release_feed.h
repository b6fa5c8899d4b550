#pragma once

#include "core/updater/update_release.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vellomar {

// Our release feed: one JSON object naming the newest release,
//   {"version": "1.4.0", "releasePage": "https://…", "notes": "…"}
// "notes" is optional. The page must be an https address: the user's browser
// goes there, and nothing else is ever fetched from the feed.
namespace release_feed {

struct Parsed {
    std::optional<UpdateRelease> release;
    QString error;  // a sentence for the user when release is none
};

Parsed parse(const QByteArray& body);

// Dotted whole numbers ("1", "1.4", "1.4.2"); anything else is not a version.
bool isVersion(const QString& text);
// Compares dotted versions part by part, a missing part counting as 0: negative,
// zero or positive. Only meaningful for texts that pass isVersion.
int compareVersions(const QString& left, const QString& right);

}  // namespace release_feed
}  // namespace vellomar
