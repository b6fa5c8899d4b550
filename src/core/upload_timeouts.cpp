/*
 * Derives upload time budgets, a timeout sentence and poll-attempt counts from a file size. Sizes
 * are in mebibytes, and a negative byte count is treated as 0. Each budget is flat up to a size
 * threshold, then grows linearly to a cap.
 */
#include "core/upload_timeouts.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vellomar::UploadTimeouts {
namespace {

constexpr double bytesPerMB = 1048576.0;

double megabytes(std::int64_t bytes) { return static_cast<double>(std::max<std::int64_t>(bytes, 0)) / bytesPerMB; }

}  // namespace

std::int64_t fileSize(const QUrl& fileURL) {
    if (!fileURL.isLocalFile()) {
        return 0;
    }
    const QFileInfo info(fileURL.toLocalFile());
    if (!info.exists() || !info.isFile()) {
        return 0;
    }
    return info.size();
}

// Example: 500 MB gives 300 + 250 × 0.55 = 437.5 s. The extra stops growing at 1024 MB, where the
// budget reaches 725.7 s.
double uploadTimeoutSeconds(std::int64_t fileSizeBytes) {
    const double mb = megabytes(fileSizeBytes);
    if (mb <= 250.0) {
        return 300.0;
    }
    return 300.0 + std::min(mb - 250.0, 774.0) * 0.55;
}

double linkedInUploadTimeoutSeconds(std::int64_t fileSizeBytes) {
    const double mb = megabytes(fileSizeBytes);
    if (mb <= 250.0) {
        return 900.0;
    }
    // The cap is reached at 1375 MB: 900 + 1125 × 0.8 = 1800 s.
    return std::min(900.0 + (mb - 250.0) * 0.8, 1800.0);
}

QString timeoutMessage(double seconds) {
    // Rounds up, so 437.5 s reads "8 minutes". Zero or 60 s reads "1 minute".
    auto minutes = static_cast<std::int64_t>(std::ceil(seconds / 60.0));
    const bool singular = minutes < 2;
    if (singular) {
        minutes = 1;
    }
    return QStringLiteral("Upload timed out after %1 %2.")
        .arg(minutes)
        .arg(singular ? QStringLiteral("minute") : QStringLiteral("minutes"));
}

int instagramProcessingPollAttempts(std::int64_t fileSizeBytes) {
    // Example: 300 s gives 300 × 0.4 / 5 = 24 attempts.
    const auto attempts = static_cast<int>(uploadTimeoutSeconds(fileSizeBytes) * 0.4 / 5.0);
    return std::max(attempts, 12);
}

int linkedInWaitingUploadMaxAttempts(std::int64_t fileSizeBytes, int pollIntervalSeconds) {
    const double mb = megabytes(fileSizeBytes);
    // Example: 800 MB gives 180 + 500 × 0.2 = 280 s, or 56 attempts at 5 s. A 10 s interval on a
    // small file gives 18, which is raised to 30.
    const double waiting = mb <= 300.0 ? 180.0 : std::min(180.0 + (mb - 300.0) * 0.2, 300.0);
    const int attempts = static_cast<int>(waiting) / std::max(pollIntervalSeconds, 1);
    return std::max(attempts, 30);
}

}  // namespace vellomar::UploadTimeouts
