/*
 * Uploads a video's parts and its cover photo to the addresses in LinkedIn's upload plan.
 * uploadChunks opens the file once and checks each plan entry through readChunkSize: the address,
 * the range, and where the range falls in the file. It then reports progress, PUTs the range
 * streamed from the file through uploadChunkDirect, and keeps the ETag that partId and
 * normalizeETagValue take from the answer, provided isValidPartId accepts it. The summed lengths
 * must equal the file size. uploadThumbnail sends a private copy of the cover photo in one PUT in
 * the same way.
 */
#include "backends/linkedin/linkedin_part_upload.h"

#include "core/errors/linkedin_error.h"
#include "core/graphemes.h"
#include "platform/deployment_settings.h"
#include "platform/file_descriptor.h"
#include "platform/private_temp_copy.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vellomar {
namespace {

using namespace std::chrono_literals;

const QString uploadingMessage = QStringLiteral("Uploading video\u2026");

// The count is shown one-based: index 0 of 3 reads "Chunk 1/3".
QString chunk(int index, int total) { return QStringLiteral("Chunk %1/%2").arg(index + 1).arg(total); }

[[noreturn]] void failUpload(const QString& text) { throw LinkedInError::uploadFailed(text); }

// The copy's descriptor, open for the whole part upload and closed however it ends.
class OpenFile {
public:
    // O_CLOEXEC keeps the descriptor from being inherited by a process started through exec.
    explicit OpenFile(const QString& path) : file_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        if (!file_.valid()) {
            throw std::runtime_error("Could not open the video copy: " + std::string(std::strerror(errno)));
        }
    }

    // The size is asked of the open descriptor on each call, so it gives the file's current
    // length, not the length it had when it was opened.
    std::int64_t size() const {
        struct stat info {};
        if (::fstat(file_.get(), &info) != 0) {
            throw std::runtime_error("Could not read the video copy: " + std::string(std::strerror(errno)));
        }
        return info.st_size;
    }

private:
    FileDescriptor file_;
};

}  // namespace

std::optional<QByteArray> LinkedInPartUpload::uploadAddress(const QString& text, bool allowPlainHttp) {
    for (const QChar c : text) {
        // Sent as given, so it must already be a clean encoded address.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) {
            return std::nullopt;
        }
    }
    // The character loop above has already refused spaces, control characters and non-ASCII, so
    // the strict parse only has to judge the structure.
    const QUrl url(text, QUrl::StrictMode);
    // An empty text passes the character loop, hence the explicit check; an address with user info
    // is refused as well.
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    const bool secure = url.scheme() == QStringLiteral("https");
    // Plain http needs both the caller's permission and the settings' judgement that the address
    // is a local test host; every other scheme is refused.
    const bool localTest = allowPlainHttp && DeploymentSettings::isLocalTestHost(text);
    if (!secure && !localTest) {
        return std::nullopt;
    }
    // Every character is printable ASCII by this point, so the Latin-1 conversion loses nothing.
    return text.toLatin1();
}

std::int64_t LinkedInPartUpload::readChunkSize(const UploadInstruction& instruction, std::int64_t fileSize, int index,
                                               int total, bool allowPlainHttp) {
    if (!uploadAddress(instruction.uploadUrl, allowPlainHttp)) {
        failUpload(QStringLiteral("Invalid upload URL in instruction %1").arg(index));
    }
    if (instruction.firstByte < 0) {
        failUpload(chunk(index, total) + QStringLiteral(" has an invalid byte range."));
    }
    std::int64_t span = 0;
    // Worked: firstByte 0 with lastByte 1048575 gives a span of 1048575 and a size of 1048576. A
    // lastByte below firstByte gives a negative span and fails.
    if (__builtin_sub_overflow(instruction.lastByte, instruction.firstByte, &span) || span < 0) {
        failUpload(chunk(index, total) + QStringLiteral(" has an invalid size."));
    }
    std::int64_t size = 0;
    if (__builtin_add_overflow(span, std::int64_t(1), &size)) {
        // A range beyond 64 bits cannot be read at all.
        failUpload(chunk(index, total) + QStringLiteral(" has an invalid byte range."));
    }
    // Worked, for a 10-byte file: firstByte 10 leaves 0 bytes and fails; firstByte 8 with a size
    // of 5 returns min(5, 2) = 2.
    const std::int64_t remaining = fileSize - instruction.firstByte;
    if (remaining < 1) {
        failUpload(chunk(index, total) + QStringLiteral(" starts past end of file."));
    }
    // The last entry may reach past the end of the file; only the bytes the file holds are counted
    // and sent.
    return std::min(size, remaining);
}

QStringList LinkedInPartUpload::uploadChunks(const QString& filePath, std::int64_t fileSize,
                                             const std::vector<UploadInstruction>& instructions) const {
    const OpenFile file(filePath);
    const auto mismatch = [&](std::int64_t uploaded) {
        failUpload(QStringLiteral("Uploaded %1 of %2 bytes \u2014 chunk plan mismatch.").arg(uploaded).arg(fileSize));
    };
    QStringList ids;
    // An empty plan is accepted only for an empty file; otherwise it fails as 0 of N bytes.
    if (instructions.empty()) {
        if (fileSize != 0) {
            mismatch(0);
        }
        return ids;
    }
    const int total = static_cast<int>(instructions.size());
    std::int64_t uploaded = 0;
    for (int i = 0; i < total; ++i) {
        const UploadInstruction& instruction = instructions[static_cast<std::size_t>(i)];
        // The run's upload budget is checked before each part is validated or sent.
        context_.throwIfUploadBudgetExceeded();
        const std::int64_t length = readChunkSize(instruction, fileSize, i, total, allowPlainHttp_);
        // What the file really holds there; the bytes themselves are streamed by the transfer.
        const std::int64_t available = std::clamp<std::int64_t>(file.size() - instruction.firstByte, 0, length);
        // length came from the fileSize passed in, while available comes from the file as it is
        // now. If a 10-byte file shrank to 9 bytes, a part at byte 8 of length 2 finds only 1 byte
        // and fails before it is sent.
        if (available < length) {
            failUpload(chunk(i, total) + QStringLiteral(" incomplete read (%1/%2 bytes).").arg(available).arg(length));
        }
        if (__builtin_add_overflow(uploaded, length, &uploaded)) {
            // Only overlapping entries could add up past 64 bits.
            failUpload(chunk(i, total) + QStringLiteral(" has an invalid byte range."));
        }
        // Worked, with 4 parts: i = 0 to 3 reports 10, 29, 49 and 68. The product is formed in 64
        // bits before the division.
        context_.run().setProgress(10 + static_cast<int>((static_cast<std::int64_t>(i) * 78) / total),
                                   uploadingMessage);
        // readChunkSize has already failed on any address that uploadAddress rejects, so the
        // optional holds a value here.
        const QString id = uploadChunkDirect(*uploadAddress(instruction.uploadUrl, allowPlainHttp_),
                                             FileRange{filePath, instruction.firstByte, length}, i, total);
        // The id is checked right after each part, so a bad id stops the remaining parts from
        // being sent.
        if (!isValidPartId(id)) {
            failUpload(chunk(i, total) + QStringLiteral(" returned an invalid ETag."));
        }
        ids.append(id);
    }
    // A plan whose lengths do not add up to the file size fails here, and only after every part
    // has been sent.
    if (uploaded != fileSize) {
        mismatch(uploaded);
    }
    return ids;
}

QString LinkedInPartUpload::uploadChunkDirect(const QByteArray& uploadURL, const FileRange& part, int index,
                                              int total) const {
    HttpRequest request;
    request.method = "PUT";
    request.url = uploadURL;
    request.header("Content-Type", "application/octet-stream");
    request.body = HttpBody::fromFile(part);
    request.idleTimeout = 600s;
    request.totalTimeout = 3600s;
    // The request goes through the run context's sender, not the REST client, so no token or REST
    // headers are added.
    const HttpResponse response = context_.sender()(std::move(request));
    const long status = LinkedInRest::statusOf(response);
    // Only 200 and 201 count as success; any other status fails the part, with the status in the
    // message.
    if (status != 200 && status != 201) {
        failUpload(chunk(index, total) + QStringLiteral(" failed with status %1").arg(status));
    }
    // A success status without a usable ETag is still a failure, because the ETag is what the part
    // list collects.
    const auto id = partId(response);
    if (!id) {
        failUpload(chunk(index, total) + QStringLiteral(" missing ETag \u2014 cannot finalize upload."));
    }
    return *id;
}

void LinkedInPartUpload::uploadThumbnail(const QString& coverPath, const QString& uploadURL) const {
    const auto address = uploadAddress(uploadURL, allowPlainHttp_);
    if (!address) {
        failUpload(QStringLiteral("Invalid cover photo upload URL."));
    }
    const PrivateTempCopy::ScopedRemoval copy(PrivateTempCopy::copy(coverPath, QStringLiteral("vellomar-li-")));
    // The size is read from the copy, not from the original, so the range sent matches the file
    // that is actually streamed.
    const std::int64_t size = OpenFile(copy.path).size();
    if (size <= 0) {
        failUpload(QStringLiteral("Cover photo file is empty."));
    }
    HttpRequest request;
    request.method = "PUT";
    request.url = *address;
    request.header("Content-Type", "application/octet-stream");
    request.header("media-type-family", "STILLIMAGE");
    request.body = HttpBody::fromFile(FileRange{copy.path, 0, size});
    // Only an idle timeout is set here; unlike a video part, no total timeout is set.
    request.idleTimeout = 120s;
    const HttpResponse response = context_.sender()(std::move(request));
    const long status = LinkedInRest::statusOf(response);
    if (status != 200 && status != 201) {
        failUpload(QStringLiteral("Cover photo upload failed (%1).").arg(status));
    }
}

std::optional<QString> LinkedInPartUpload::partId(const HttpResponse& response) {
    // Every header named etag, in any letter case, is tried in order. The first one that decodes
    // as UTF-8 and is still non-empty after normalising is used.
    for (const auto& [name, value] : response.headers) {
        if (name.compare("etag", Qt::CaseInsensitive) != 0) {
            continue;
        }
        // The decoder is stateless, so a bad sequence in one header is reported by hasError and
        // has no effect on the next header.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(value);
        if (decoder.hasError()) {
            continue;
        }
        if (QString normalised = normalizeETagValue(text); !normalised.isEmpty()) {
            return normalised;
        }
    }
    return std::nullopt;
}

// Worked: ' W/"abc" ' trims to W/"abc" (7 graphemes) and yields abc; "abc" in quotes yields abc; a
// pair of empty quotes yields an empty text, which partId skips.
QString LinkedInPartUpload::normalizeETagValue(const QString& value) {
    const QString trimmed = value.trimmed();
    // Because the text is split into graphemes, a quote carrying a combining mark is not taken as
    // a quote.
    const QStringList characters = graphemes(trimmed);
    const qsizetype count = characters.size();
    const QString quote = QStringLiteral("\"");
    QString result = trimmed;
    if (count > 4 && characters[0] == QStringLiteral("W") && characters[1] == QStringLiteral("/") &&
        characters[2] == quote && characters[count - 1] == quote) {
        result = characters.mid(3, count - 4).join(QString());
    } else if (count > 1 && characters[0] == quote && characters[count - 1] == quote) {
        result = characters.mid(1, count - 2).join(QString());
    }
    // The result is trimmed again, so blanks just inside the quotes are dropped too.
    return result.trimmed();
}

bool LinkedInPartUpload::isValidPartId(const QString& id) {
    // An id with this prefix is accepted whatever follows it; any other id must be exactly 32 hex
    // digits, in either letter case.
    if (id.startsWith(QStringLiteral("/ambry-"))) {
        return true;
    }
    if (id.size() != 32) {
        return false;
    }
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace vellomar
