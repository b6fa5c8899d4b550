#pragma once

#include "stores/draft.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellomar {

// What one card of the saved drafts shows of its draft.
struct SavedDraftCardContent {
    struct Detail {
        QString label;  // upper case, as shown
        QString value;  // "—" for an empty text

        bool operator==(const Detail&) const = default;
    };

    QStringList platforms;                 // display order, stable
    std::optional<QString> videoFileName;  // none: "No video saved"
    QList<Detail> details;

    static SavedDraftCardContent of(const Draft& draft);

    // What the card shows, as one line for a screen reader: platforms, date,
    // video, the warning when files are missing, and the details while shown.
    QString spoken(const QString& dateText, bool filesMissing, bool expanded) const;

    // Whether the draft's video, or else its cover, can no longer be reached:
    // unreadable or stale bookmark, or nothing at its path. Looks at the disk.
    static bool filesMissing(const Draft& draft);
    static QString noVideoText();       // "No video saved"
    static QString missingFilesText();  // the warning line
    static bool fileIsMissing(const std::optional<QByteArray>& bookmark);
};

}  // namespace vellomar
