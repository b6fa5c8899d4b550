#pragma once

#include "backends/frame/task_context.h"

#include <QString>

namespace vellomar {

// What a successful run hands back; the frame writes it as the done record.
struct UploadOutcome {
    QString message;  // the platform's done message
    QString url;      // the post link
};

// The context of one upload run.
class UploadRun : public TaskContext {
public:
    // An intermediate report. Ignored once the record says done, error or
    // cancelled, and whenever a newer upload has started.
    void setProgress(int percent, const QString& message) const;

private:
    UploadRun(BackendFrame& frame, std::uint64_t generation, std::stop_token stop)
        : TaskContext(frame, Kind::upload, generation, std::move(stop)) {}
    friend class BackendFrame;
};

}  // namespace vellomar
