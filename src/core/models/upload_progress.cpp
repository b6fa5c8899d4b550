/*
 * Builds each kind of UploadProgress by starting from the idle default and setting only the fields
 * that kind carries, and compares two progresses by kind first, then by that kind's payload alone.
 */
#include "core/models/upload_progress.h"

namespace vellomar {

// The percent is stored as given, with no clamping to 0–100.
UploadProgress UploadProgress::uploading(int percent, const QString& message) {
    UploadProgress progress;
    progress.kind_ = Kind::uploading;
    progress.percent_ = percent;
    progress.message_ = message;
    return progress;
}

// Leaves the percent and message at their defaults, which equality ignores for done.
UploadProgress UploadProgress::done(std::optional<QUrl> url) {
    UploadProgress progress;
    progress.kind_ = Kind::done;
    progress.url_ = std::move(url);
    return progress;
}

UploadProgress UploadProgress::failed(const QString& message, std::optional<QString> rawError) {
    UploadProgress progress;
    progress.kind_ = Kind::failed;
    progress.message_ = message;
    progress.rawError_ = std::move(rawError);
    return progress;
}

UploadProgress UploadProgress::cancelled() {
    UploadProgress progress;
    progress.kind_ = Kind::cancelled;
    return progress;
}

// An uploading value compares its percent and message but never its url. Two idle or two cancelled
// values are always equal.
bool operator==(const UploadProgress& a, const UploadProgress& b) {
    if (a.kind_ != b.kind_) {
        return false;
    }
    switch (a.kind_) {
    case UploadProgress::Kind::uploading:
        return a.percent_ == b.percent_ && a.message_ == b.message_;
    case UploadProgress::Kind::done:
        return a.url_ == b.url_;
    case UploadProgress::Kind::failed:
        return a.message_ == b.message_ && a.rawError_ == b.rawError_;
    case UploadProgress::Kind::idle:
    case UploadProgress::Kind::cancelled:
        return true;
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

}  // namespace vellomar
