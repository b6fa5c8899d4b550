#pragma once

#include "core/models/platform.h"
#include "stores/upload_event.h"

#include <QList>

#include <optional>

namespace vellomar {

// What a running batch started with. The form may change while the platforms
// upload; the batch still waits for, records and cleans up after what it began.
struct UploadBatch {
    // The platforms that were started; results are awaited from exactly these.
    QList<Platform> platforms;
    // The draft the form was linked to at the start; a full success deletes it.
    std::optional<qint64> draftID;
    // The form as it was dispatched, in the shape of the history record.
    UploadEvent dispatched;
};

// The record of a finished batch: the form as dispatched, with the date,
// links, failures and cancellations of `outcome`.
UploadEvent finishedBatchEvent(const UploadEvent& dispatched, const UploadEvent& outcome);

}  // namespace vellomar
