#pragma once

#include "backends/frame/upload_run.h"
#include "backends/meta/meta_endpoints.h"
#include "backends/meta/platform_failure.h"
#include "core/models/platform.h"
#include "core/relay/relay_uploader.h"
#include "platform/http/http_client.h"

#include <QString>
#include <QUrl>

#include <cstdint>

namespace vellomar {

// Where the Facebook and Instagram relay transfers differ: one row per platform.
struct RelayTransferProfile {
    Platform platform;
    std::int64_t largestFile;  // accepted up to and including this size
    const char* tooLargeText;
    PlatformFailure fileTooLarge;
    PlatformFailure failure;        // every other failure raised by the transfer
    bool contentTypeFromExtension;  // otherwise always "video/mp4"

    static const RelayTransferProfile& facebook();
    static const RelayTransferProfile& instagram();
};

// Puts a file on the relay server in 5 MiB parts, from a private temporary
// copy, so the platform can fetch it by URL; and deletes it again.
class RelayTransfer {
public:
    static constexpr std::int64_t partSize = 5'242'880;
    static constexpr char copyPrefix[] = "vellomar-upload-";

    struct Range {
        int start = 0;
        int end = 0;
    };
    struct Report {
        int percent = 0;
        QString message;
        bool operator==(const Report&) const = default;
    };

    RelayTransfer(const RelayTransferProfile& profile, MetaEndpoints endpoints, const HttpClient& http);

    // The stored copy's public URL and relay key. Moves the run's progress
    // between the range's ends. Throws the platform's errors, RelayError,
    // NetworkError, std::system_error (the file) or TaskCancelled; a transfer
    // that fails after its start has aborted the relay's multipart upload.
    RelayUploader::Completed upload(const UploadRun& run, const QUrl& fileURL, Range range) const;

    // Deletes a stored copy; never fails and runs even after a cancellation.
    void remove(const QString& key) const noexcept;

    // Throws the platform's error when the size is not above zero or over the limit.
    void checkSize(std::int64_t size) const;
    QString contentTypeFor(const QString& fileName) const;
    static int partCount(std::int64_t size);
    static Report progressAfter(int part, int parts, Range range);

private:
    RelayUploader uploader() const;
    void sendParts(const UploadRun& run, const RelayUploader::Session& session, const QString& copyPath,
                   std::int64_t size, const RelayUploader::Started& started, Range range,
                   std::vector<RelayUploader::Part>& parts) const;

    const RelayTransferProfile& profile_;
    MetaEndpoints endpoints_;
    const HttpClient& http_;
};

}  // namespace vellomar
