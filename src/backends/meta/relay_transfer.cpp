/*
 * Copies a local file onto the relay in numbered parts so a platform can fetch it by URL, with a
 * per-platform profile deciding the size limit, the content type and which error kinds are raised.
 * upload checks the relay settings and the source size, makes a private copy, checks that copy,
 * starts a multipart upload, PUTs each part while moving the run's progress, and then completes
 * it. Any failure after the start aborts that multipart upload. remove deletes a stored copy by
 * its key.
 */
#include "backends/meta/relay_transfer.h"

#include "backends/frame/task_cancelled.h"
#include "backends/meta/request_sender.h"
#include "core/errors/facebook_error.h"
#include "core/errors/instagram_error.h"
#include "core/query_encoding.h"
#include "platform/json/json_record.h"
#include "platform/private_temp_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace vellomar {
namespace {

// 120 s per request and 1800 s for a whole resource; each part's idle limit is the smaller of the
// first and RelayUploader::requestTimeout.
constexpr std::chrono::seconds sessionRequestTimeout{120};
constexpr std::chrono::seconds sessionResourceTimeout{1800};

// The size of a file; std::system_error when it cannot be read.
std::int64_t sizeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "Could not read the file's size");
    }
    return static_cast<std::int64_t>(info.st_size);
}

// A relay call cut short by the run's stop request counts as cancellation.
template <typename Call>
auto relayCall(const UploadRun& run, Call&& call) {
    try {
        return call();
    } catch (const NetworkError& error) {
        // Only a cancellation seen while the run was asked to stop becomes TaskCancelled; a
        // cancelled NetworkError without a stop request, and every other kind, is rethrown
        // unchanged.
        if (error.kind() == NetworkError::Kind::cancelled && run.stopRequested()) {
            throw TaskCancelled();
        }
        throw;
    }
}

}  // namespace

const RelayTransferProfile& RelayTransferProfile::facebook() {
    // Function-local statics, so each profile is built once and the reference a RelayTransfer
    // holds stays valid; Facebook allows 10 GiB and always sends video/mp4.
    static const RelayTransferProfile profile{
        Platform::facebook,
        10'737'418'240,
        "Video must be under 10 GB for Facebook Reels",
        [](const QString& payload) { return std::make_exception_ptr(FacebookError::fileTooLarge(payload)); },
        [](const QString& payload) { return std::make_exception_ptr(FacebookError::uploadFailed(payload)); },
        false,
    };
    return profile;
}

const RelayTransferProfile& RelayTransferProfile::instagram() {
    // Instagram allows 1 GiB, reports other failures as relayFailed and takes the content type
    // from the extension, so a cover image goes up as an image.
    static const RelayTransferProfile profile{
        Platform::instagram,
        1'073'741'824,
        "Video must be under 1 GB for Instagram Reels",
        [](const QString& payload) { return std::make_exception_ptr(InstagramError::fileTooLarge(payload)); },
        [](const QString& payload) { return std::make_exception_ptr(InstagramError::relayFailed(payload)); },
        true,
    };
    return profile;
}

RelayTransfer::RelayTransfer(const RelayTransferProfile& profile, MetaEndpoints endpoints, const HttpClient& http)
    : profile_(profile), endpoints_(std::move(endpoints)), http_(http) {}

RelayUploader RelayTransfer::uploader() const { return {endpoints_.relayUrl, endpoints_.relayToken, http_}; }

void RelayTransfer::checkSize(std::int64_t size) const {
    // Zero or a negative size is the platform's general failure, not the too-large one; a size of
    // exactly largestFile is still accepted.
    if (size <= 0) {
        raise(profile_.failure, QStringLiteral("Empty file"));
    }
    if (size > profile_.largestFile) {
        raise(profile_.fileTooLarge, QString::fromUtf8(profile_.tooLargeText));
    }
}

QString RelayTransfer::contentTypeFor(const QString& fileName) const {
    if (!profile_.contentTypeFromExtension) {
        return QStringLiteral("video/mp4");
    }
    // The suffix is lower-cased, so "COVER.JPG" gives image/jpeg; any other or missing suffix
    // falls back to video/mp4.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        return QStringLiteral("image/jpeg");
    }
    if (extension == QLatin1String("png")) {
        return QStringLiteral("image/png");
    }
    if (extension == QLatin1String("heic")) {
        return QStringLiteral("image/heic");
    }
    return QStringLiteral("video/mp4");
}

int RelayTransfer::partCount(std::int64_t size) {
    // Ceiling division with a floor of one part: 12,582,912 bytes gives (12,582,912 + 5,242,879) /
    // 5,242,880 = 3 parts, and a size of 0 still gives 1.
    return static_cast<int>(std::max<std::int64_t>((size + partSize - 1) / partSize, 1));
}

RelayTransfer::Report RelayTransfer::progressAfter(int part, int parts, Range range) {
    // Whole-number arithmetic: the truncated share of the range, exactly.
    const std::int64_t share = static_cast<std::int64_t>(part) * (range.end - range.start) / parts;
    // The message shows the share of parts sent, not the run's progress: part 1 of 3 in range {5,
    // 50} gives progress 5 + 1·45/3 = 20 with the message "33%".
    const std::int64_t percent = static_cast<std::int64_t>(part) * 100 / parts;
    return {range.start + static_cast<int>(share), QStringLiteral("Uploading to relay\u2026 %1%").arg(percent)};
}

RelayUploader::Completed RelayTransfer::upload(const UploadRun& run, const QUrl& fileURL, Range range) const {
    if (const auto missing = endpoints_.missingForRelay()) {
        raise(profile_.failure, *missing);
    }
    const RelayUploader relay = uploader();
    if (!relay.hasUsableBaseURL()) {
        raise(profile_.failure, QStringLiteral("Invalid relay URL"));
    }
    const QString sourcePath = fileURL.toLocalFile();
    const QString contentType = contentTypeFor(sourcePath);

    // A file over the limit is refused before anything is copied.
    if (sizeOf(sourcePath) > profile_.largestFile) {
        raise(profile_.fileTooLarge, QString::fromUtf8(profile_.tooLargeText));
    }
    QString copyPath;
    try {
        copyPath =
            PrivateTempCopy::copy(sourcePath, QLatin1String(copyPrefix), PrivateTempCopy::noLimit, run.stopToken());
    } catch (const PrivateTempCopy::Failed&) {
        // When the copy failed because the run was stopped, this turns it into a cancellation;
        // otherwise the copy failure is rethrown as it was.
        run.throwIfCancelled();
        throw;
    }
    const PrivateTempCopy::ScopedRemoval removal(copyPath);
    // The copy is measured and checked again, and this size, not the source's, decides the number
    // of parts and their lengths.
    const std::int64_t size = sizeOf(copyPath);
    checkSize(size);

    const RelayUploader::Session session{sessionRequestTimeout, sessionResourceTimeout, run.stopToken()};
    const RelayUploader::Started started =
        relayCall(run, [&] { return relay.initMultipart(session, QFileInfo(sourcePath).fileName(), contentType); });
    try {
        std::vector<RelayUploader::Part> parts;
        sendParts(run, session, copyPath, size, started, range, parts);
        return relayCall(run, [&] { return relay.completeMultipart(session, started.key, started.uploadId, parts); });
    } catch (...) {
        // Any failure after init, cancellation included, aborts the multipart upload before
        // propagating; a failure in init itself leaves nothing to abort.
        relay.abortMultipart(session, started.key, started.uploadId);
        throw;
    }
}

void RelayTransfer::sendParts(const UploadRun& run, const RelayUploader::Session& session, const QString& copyPath,
                              std::int64_t size, const RelayUploader::Started& started, Range range,
                              std::vector<RelayUploader::Part>& parts) const {
    const RequestSender sender(http_, &run);
    const int count = partCount(size);
    for (int number = 1; number <= count; ++number) {
        run.throwIfCancelled();
        // Byte offset of this part; the last part is shorter, so the third part of 12,582,912
        // bytes starts at 10,485,760 and carries 2,097,152.
        const std::int64_t offset = static_cast<std::int64_t>(number - 1) * partSize;
        HttpRequest request;
        request.method = "PUT";
        request.url = endpoints_.relayUrl.toUtf8() + "/upload/part?" +
                      encodeQuery({{QStringLiteral("key"), started.key},
                                   {QStringLiteral("uploadId"), started.uploadId},
                                   {QStringLiteral("part"), QString::number(number)}});
        if (!QUrl::fromEncoded(request.url, QUrl::StrictMode).isValid()) {
            raise(profile_.failure, QStringLiteral("Failed to construct relay upload URL."));
        }
        request.header("Content-Type", "application/octet-stream");
        request.header("Authorization", "Bearer " + endpoints_.relayToken.toUtf8());
        // A part may idle no longer than the smaller of the two request limits, and may take the
        // session's 1800 s at most.
        request.idleTimeout =
            std::min<std::chrono::milliseconds>(RelayUploader::requestTimeout, session.requestTimeout);
        request.totalTimeout = session.resourceTimeout;
        // The part is streamed from the copy: only libcurl's small buffer is in memory.
        request.body = HttpBody::fromFile({copyPath, offset, std::min(partSize, size - offset)});

        const HttpResponse response = sender.send(std::move(request));
        std::optional<QString> etag;
        // An ETag is read only from a 200 answer; a body that is not JSON or has no "etag" text
        // leaves it empty, which ends the transfer just below.
        if (response.status == 200) {
            try {
                etag = JsonRecord::parse(response.body).textIfAny(QStringLiteral("etag"));
            } catch (const JsonDecodingError&) {
            }
        }
        if (!etag) {
            const int status = response.status > 0 ? static_cast<int>(response.status) : -1;
            raise(profile_.failure, RelayUploader::errorMessage(status, QStringLiteral("upload")));
        }
        parts.push_back({number, *etag});
        const Report report = progressAfter(number, count, range);
        run.setProgress(report.percent, report.message);
    }
}

void RelayTransfer::remove(const QString& key) const noexcept {
    const RelayUploader relay = uploader();
    // Without a usable base URL no delete request is sent.
    if (relay.hasUsableBaseURL()) {
        relay.deleteFile(key);
    }
}

}  // namespace vellomar
