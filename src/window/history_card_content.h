#pragma once

#include "stores/upload_event.h"
#include "window/post_links.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellomar {

// What one card of the upload history shows of its event.
struct HistoryCardContent {
    struct ErrorRow {
        QString platform;
        std::optional<QString> text;  // none: the pill alone

        bool operator==(const ErrorRow&) const = default;
    };

    QStringList platforms;  // every key of the batch once, in display order
    QStringList dimmed;     // the keys that failed or were cancelled
    bool allFailed = false;
    bool expandable = false;
    QList<PostLinks::Link> links;
    QList<ErrorRow> errorRows;

    static HistoryCardContent of(const UploadEvent& event, const PostLinks& links);

    // What the card shows, as one line for a screen reader: date, title, each
    // platform and whether it failed, the links or "All failed", and the error
    // rows while they are shown.
    QString spoken(const QString& dateText, const QString& title, bool expanded) const;
};

}  // namespace vellomar
