#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>

namespace vellomar::UploadTimeouts {

// Size in bytes of a local file; 0 when it cannot be read.
std::int64_t fileSize(const QUrl& fileURL);

// Monitoring budget of Facebook, Instagram and YouTube, in seconds.
double uploadTimeoutSeconds(std::int64_t fileSizeBytes);
// Monitoring budget of LinkedIn, in seconds; the LinkedIn run keeps it too.
double linkedInUploadTimeoutSeconds(std::int64_t fileSizeBytes);
QString timeoutMessage(double seconds);
int instagramProcessingPollAttempts(std::int64_t fileSizeBytes);
int linkedInWaitingUploadMaxAttempts(std::int64_t fileSizeBytes, int pollIntervalSeconds);

}  // namespace vellomar::UploadTimeouts
