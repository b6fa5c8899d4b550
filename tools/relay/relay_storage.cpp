#include "relay/relay_storage.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace vellomar {
namespace {

namespace fs = std::filesystem;

struct TypeRow {
    std::string_view extension;
    std::string_view contentType;
};
constexpr std::array<TypeRow, 12> typeTable{{
    {"mp4", "video/mp4"},      {"mov", "video/quicktime"}, {"m4v", "video/x-m4v"}, {"webm", "video/webm"},
    {"mkv", "video/x-matroska"}, {"avi", "video/x-msvideo"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
    {"png", "image/png"},      {"heic", "image/heic"},      {"gif", "image/gif"},   {"webp", "image/webp"},
}};
constexpr std::size_t idLength = 32;

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// 128 random bits as lowercase hex: unguessable, since a key is all it takes to fetch a file.
std::string randomId() {
    std::array<unsigned char, idLength / 2> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes available");
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char byte : bytes) {
        id += digits[byte >> 4];
        id += digits[byte & 0x0f];
    }
    return id;
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The stored file's extension: the chosen file's when known, else the content type's.
std::string_view extensionFor(const std::string& filename, const std::string& contentType) {
    const auto dot = filename.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = lowercase(filename.substr(dot + 1));
        for (const auto& row : typeTable) {
            if (row.extension == extension) return row.extension;
        }
    }
    const std::string type = lowercase(contentType);
    for (const auto& row : typeTable) {
        if (row.contentType == type) return row.extension;
    }
    return "bin";
}

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Appends the whole of one file to another, in the kernel where it can.
bool appendFile(int out, const fs::path& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    bool ok = true;
    while (true) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 8 << 20, 0);
        if (copied == 0) break;
        if (copied > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            ok = false;
            break;
        }
        // No kernel copy between these files: bounded chunks through memory.
        std::array<char, 256 * 1024> buffer{};
        while (true) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            if (!writeAll(out, buffer.data(), static_cast<std::size_t>(got))) {
                ok = false;
                break;
            }
        }
        break;
    }
    ::close(in);
    return ok;
}

}  // namespace

RelayStorage::PartWriter::~PartWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

bool RelayStorage::PartWriter::write(const char* data, std::size_t length) {
    if (fd_ < 0 || !writeAll(fd_, data, length)) {
        return false;
    }
    hash_.addData(QByteArrayView(data, static_cast<qsizetype>(length)));
    size_ += static_cast<std::int64_t>(length);
    return true;
}

RelayStorage::RelayStorage(const fs::path& root) {
    fs::create_directories(root);
    root_ = fs::canonical(root);
    files_ = root_ / "files";
    parts_ = root_ / "parts";
    fs::create_directories(files_);
    // Parts of uploads from an earlier run can never be completed: nobody holds their ids any more.
    fs::remove_all(parts_);
    fs::create_directories(parts_);
    for (const auto& folder : {root_, files_, parts_}) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
}

bool RelayStorage::isUploadId(std::string_view text) { return text.size() == idLength && isLowerHex(text); }

bool RelayStorage::isKey(std::string_view text) {
    if (text.size() <= idLength + 1 || text[idLength] != '.' || !isLowerHex(text.substr(0, idLength))) {
        return false;
    }
    const std::string_view extension = text.substr(idLength + 1);
    return extension == "bin"
           || std::any_of(typeTable.begin(), typeTable.end(), [&](const TypeRow& row) { return row.extension == extension; });
}

std::string RelayStorage::contentTypeFor(std::string_view key) {
    const auto dot = key.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    for (const auto& row : typeTable) {
        if (row.extension == extension) return std::string(row.contentType);
    }
    return "application/octet-stream";
}

RelayStorage::Started RelayStorage::begin(const std::string& filename, const std::string& contentType) {
    Started started{randomId() + '.' + std::string(extensionFor(filename, contentType)), randomId()};
    fs::create_directory(parts_ / started.uploadId);
    fs::permissions(parts_ / started.uploadId, fs::perms::owner_all, fs::perm_options::replace);
    std::lock_guard lock(mutex_);
    uploads_[started.uploadId] = Upload{started.key, {}, false};
    return started;
}

RelayStorage::Upload* RelayStorage::find(const std::string& key, const std::string& uploadId, Result& refusal) {
    const auto found = uploads_.find(uploadId);
    if (found == uploads_.end() || found->second.key != key) {
        refusal = {Status::unknown, "unknown upload"};
        return nullptr;
    }
    if (found->second.completing) {
        refusal = {Status::busy, "upload is being completed"};
        return nullptr;
    }
    return &found->second;
}

RelayStorage::Result RelayStorage::openPart(const std::string& key, const std::string& uploadId, int number,
                                            std::unique_ptr<PartWriter>& writer) {
    Result refusal;
    {
        std::lock_guard lock(mutex_);
        if (find(key, uploadId, refusal) == nullptr) {
            return refusal;
        }
    }
    writer.reset(new PartWriter());
    writer->key_ = key;
    writer->uploadId_ = uploadId;
    writer->number_ = number;
    writer->temporary_ = parts_ / uploadId / (std::to_string(number) + '.' + randomId() + ".tmp");
    writer->fd_ = ::open(writer->temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (writer->fd_ < 0) {
        // The upload was aborted meanwhile, or the disk refuses.
        writer.reset();
        return {Status::unknown, "unknown upload"};
    }
    return {};
}

RelayStorage::Result RelayStorage::commitPart(PartWriter& writer) {
    const int fd = writer.fd_;
    writer.fd_ = -1;
    if (::close(fd) != 0) {
        return {Status::failed, "could not store the part"};
    }
    writer.etag_ = writer.hash_.result().toHex().toStdString();
    Result refusal;
    std::lock_guard lock(mutex_);
    Upload* upload = find(writer.key_, writer.uploadId_, refusal);
    if (upload == nullptr) {
        return refusal;
    }
    std::error_code error;
    fs::rename(writer.temporary_, parts_ / writer.uploadId_ / std::to_string(writer.number_), error);
    if (error) {
        return {Status::failed, "could not store the part"};
    }
    writer.committed_ = true;
    upload->parts[writer.number_] = {writer.etag_, writer.size_};
    return {};
}

bool RelayStorage::assemble(const std::vector<ListedPart>& parts, const fs::path& uploadFolder,
                            const fs::path& target) {
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        return false;
    }
    bool ok = true;
    for (const auto& part : parts) {
        if (!appendFile(out, uploadFolder / std::to_string(part.number))) {
            ok = false;
            break;
        }
    }
    ok = (::close(out) == 0) && ok;
    return ok;
}

RelayStorage::Result RelayStorage::complete(const std::string& key, const std::string& uploadId,
                                            const std::vector<ListedPart>& parts) {
    {
        std::lock_guard lock(mutex_);
        Result refusal;
        Upload* upload = find(key, uploadId, refusal);
        if (upload == nullptr) {
            return refusal;
        }
        if (parts.empty()) {
            return {Status::invalid, "parts must not be empty"};
        }
        long long previous = 0;
        for (const auto& part : parts) {
            if (part.number <= previous) {
                return {Status::invalid, "parts must be listed in ascending order"};
            }
            previous = part.number;
            const auto stored = part.number <= maxPartNumber ? upload->parts.find(static_cast<int>(part.number))
                                                             : upload->parts.end();
            if (stored == upload->parts.end() || stored->second.etag != part.etag) {
                return {Status::invalid, "part " + std::to_string(part.number) + " is missing or its etag differs"};
            }
        }
        // Claimed: parts and aborts for this upload are refused until it is done.
        upload->completing = true;
    }

    const fs::path folder = parts_ / uploadId;
    const fs::path temporary = files_ / (key + '.' + randomId() + ".tmp");
    std::error_code error;
    if (assemble(parts, folder, temporary)) {
        fs::rename(temporary, files_ / key, error);
    } else {
        error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        fs::remove(temporary, error);
        std::lock_guard lock(mutex_);
        uploads_[uploadId].completing = false;
        return {Status::failed, "could not store the file"};
    }
    {
        std::lock_guard lock(mutex_);
        uploads_.erase(uploadId);
    }
    fs::remove_all(folder, error);
    return {};
}

RelayStorage::Result RelayStorage::abort(const std::string& key, const std::string& uploadId) {
    {
        std::lock_guard lock(mutex_);
        Result refusal;
        if (find(key, uploadId, refusal) == nullptr) {
            return refusal;
        }
        uploads_.erase(uploadId);
    }
    std::error_code ignored;
    fs::remove_all(parts_ / uploadId, ignored);
    return {};
}

RelayStorage::Result RelayStorage::remove(const std::string& key) {
    if (!isKey(key)) {
        return {Status::unknown, "unknown file"};
    }
    std::error_code error;
    if (!fs::remove(files_ / key, error)) {
        return error ? Result{Status::failed, "could not delete the file"} : Result{Status::unknown, "unknown file"};
    }
    return {};
}

std::optional<fs::path> RelayStorage::storedFile(const std::string& key) const {
    if (!isKey(key)) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path path = files_ / key;
    if (!fs::is_regular_file(fs::symlink_status(path, error))) {
        return std::nullopt;
    }
    return path;
}

}  // namespace vellomar
