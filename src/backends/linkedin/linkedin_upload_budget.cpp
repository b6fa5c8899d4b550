/*
 * Starts and checks the time limit of a LinkedIn upload. `startingAt` takes the allowed seconds
 * from the file size, and `exceededMessage` compares the time passed since the start against them.
 */
#include "backends/linkedin/linkedin_upload_budget.h"

#include "core/upload_timeouts.h"

namespace vellomar {

LinkedInUploadBudget LinkedInUploadBudget::startingAt(const QDateTime& now, std::int64_t fileSize) {
    return {now, UploadTimeouts::linkedInUploadTimeoutSeconds(fileSize), fileSize};
}

std::optional<QString> LinkedInUploadBudget::exceededMessage(const QDateTime& now) const {
    if (!startedAt) {
        return std::nullopt;
    }
    // Milliseconds divided by 1000.0 keep the fraction, so 300.4 s against a 300 s budget already
    // counts as exceeded.
    const double elapsed = static_cast<double>(startedAt->msecsTo(now)) / 1000.0;
    if (elapsed > seconds) {
        return timeoutMessage();
    }
    return std::nullopt;
}

QString LinkedInUploadBudget::timeoutMessage() const { return UploadTimeouts::timeoutMessage(seconds); }

}  // namespace vellomar
