/*
 * Keeps multipart uploads and the finished files in a storage folder: begin() creates one empty
 * file per upload under "parts" and records it under a random upload id together with a random
 * key, openPart() hands out a PartWriter that writes part n at offset (n - 1) * partBytes of that
 * same file, and finish() records the part with a fresh etag. complete() checks the listed parts
 * against those records, trims and syncs the file and renames it under "files" as the key. sweep()
 * drops uploads left quiet too long and files past their age. Locks are always taken storage
 * mutex_ first, then the upload's own mutex, and each part number has a generation so that only
 * its newest writer may store bytes.
 */
#include "relay/relay_storage.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace vellomar {
namespace {

namespace fs = std::filesystem;

// For the content-type lookup the first matching row wins, so "image/jpeg" gives "jpg", never
// "jpeg".
struct TypeRow {
    std::string_view extension;
    std::string_view contentType;
};
constexpr std::array<TypeRow, 12> typeTable{{
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
    {"m4v", "video/x-m4v"},
    {"webm", "video/webm"},
    {"mkv", "video/x-matroska"},
    {"avi", "video/x-msvideo"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"heic", "image/heic"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
}};
// Hex characters in a key's name part and in an upload id, so 16 random bytes each.
constexpr std::size_t idLength = 32;

// Only ASCII A to Z are lowered, whatever the locale; every other byte is kept as it is.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// 128 random bits as lowercase hex: unguessable, since a key is all it takes to fetch a file.
std::string randomId() {
    std::array<unsigned char, idLength / 2> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may fill fewer bytes than asked or be interrupted, so the loop asks again for
        // the rest.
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
        // High nibble first: the byte 0x3a becomes "3a".
        id += digits[byte >> 4];
        id += digits[byte & 0x0f];
    }
    return id;
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The stored file's extension: the chosen file's when known, else the content type's.
std::string_view extensionFor(const std::string& filename, const std::string& contentType) {
    // The last dot counts: "clip.final.MOV" gives "mov"; a name with no dot, or an unknown
    // extension, falls back to the content type.
    const auto dot = filename.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = lowercase(filename.substr(dot + 1));
        for (const auto& row : typeTable) {
            // Returns the table's own view, which outlives the local lowercased string.
            if (row.extension == extension) return row.extension;
        }
    }
    const std::string type = lowercase(contentType);
    for (const auto& row : typeTable) {
        if (row.contentType == type) return row.extension;
    }
    // Neither known, such as "notes.txt" sent as "text/plain".
    return "bin";
}

bool writeAllAt(int fd, const char* data, std::size_t length, std::int64_t offset) {
    while (length > 0) {
        // pwrite takes an explicit offset, so writers of different parts never share a file
        // position; short writes are resumed past what was written.
        const ssize_t written = ::pwrite(fd, data, length, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        offset += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Turns a file's modification time into the storage clock, which complete() sets on each file from
// now_() so that sweep() compares times on one clock.
RelayStorage::Clock::time_point modified(const struct stat& info) {
    return RelayStorage::Clock::time_point(std::chrono::duration_cast<RelayStorage::Clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

}  // namespace

// A part received whole; its etag is what complete() must be given back.
struct RelayStorage::StoredPart {
    std::string etag;
    std::int64_t size = 0;
};

// Shared between the uploads map and its writers, so a writer can still see it after the map drops
// it; state only moves forward, open to completing to gone.
struct RelayStorage::Upload {
    enum class State { open, completing, gone };

    std::string key;
    fs::path path;
    std::mutex mutex;
    State state = State::open;
    std::map<int, StoredPart> parts;
    // The writer that owns each part being received: a newer copy of a part takes it over.
    std::map<int, std::uint64_t> writing;
    // Raised on every openPart(), so each copy of a part gets its own generation.
    std::uint64_t generations = 0;
    Clock::time_point lastActivity;
};

// Gives up the part only if it still owns it, so a dying older writer never frees the number a
// newer copy holds; while any writer owns a part, sweep() will not expire the upload.
RelayStorage::PartWriter::~PartWriter() {
    fd_.reset();
    if (!upload_) return;
    std::lock_guard lock(upload_->mutex);
    if (const auto owner = upload_->writing.find(number_);
        owner != upload_->writing.end() && owner->second == generation_) {
        upload_->writing.erase(owner);
    }
}

bool RelayStorage::PartWriter::write(const char* data, std::size_t length) {
    if (failed_ || tooLarge_) {
        return false;
    }
    // Checked before any lock and sticky: with partBytes of 8 MiB, 8 MiB - 10 bytes held and a
    // 20-byte chunk, the part is refused.
    if (size_ + static_cast<std::int64_t>(length) > storage_->limits_.partBytes) {
        tooLarge_ = true;
        return false;
    }
    std::lock_guard lock(upload_->mutex);
    const auto owner = upload_->writing.find(number_);
    // Checked again on every chunk, so a writer superseded or cut off mid-part stops at its next
    // write.
    failed_ = upload_->state != Upload::State::open || owner == upload_->writing.end() || owner->second != generation_;
    // Opened under the lock while the upload is open, so never a file that an abort or expiry just removed;
    // written under it, so that a newer copy of the part never has its bytes overwritten by an older one.
    if (!failed_ && !fd_.valid()) {
        fd_.reset(::open(upload_->path.c_str(), O_WRONLY | O_CLOEXEC));
        failed_ = !fd_.valid();
    }
    // Part 3 with partBytes of 5 MiB starts 10 MiB into the file.
    failed_ = failed_ || !writeAllAt(fd_.get(), data, length, offset_ + size_);
    size_ += static_cast<std::int64_t>(length);
    // Each chunk keeps the upload from expiring.
    upload_->lastActivity = storage_->now_();
    return !failed_;
}

RelayStorage::Result RelayStorage::PartWriter::finish(std::string& etag) {
    // Tested first: a writer given no bytes never opened the file.
    if (size_ == 0) {
        return {Status::invalid, "the part is empty"};
    }
    // Closed before the result is decided, so no descriptor outlives the answer.
    fd_.reset();
    if (failed_) {
        return failure();
    }
    std::lock_guard lock(upload_->mutex);
    const auto owner = upload_->writing.find(number_);
    if (upload_->state != Upload::State::open || owner == upload_->writing.end() || owner->second != generation_) {
        return {Status::busy, "the part was sent again meanwhile"};
    }
    upload_->writing.erase(owner);
    // Any value unique to this copy of the part lets "complete" know it arrived whole.
    etag = randomId();
    upload_->parts[number_] = {etag, size_};
    upload_->lastActivity = storage_->now_();
    return {};
}

// Most specific cause first: size, then an upload no longer open, then a newer copy, and only then
// the disk.
RelayStorage::Result RelayStorage::PartWriter::failure() const {
    if (tooLarge_) {
        return {Status::tooLarge, "part too large"};
    }
    std::lock_guard lock(upload_->mutex);
    if (upload_->state != Upload::State::open) {
        return {Status::unknown, "unknown upload"};
    }
    const auto owner = upload_->writing.find(number_);
    if (owner == upload_->writing.end() || owner->second != generation_) {
        return {Status::busy, "the part was sent again meanwhile"};
    }
    return {Status::failed, "could not store the part"};
}

RelayStorage::RelayStorage(const fs::path& root, Limits limits, std::function<Clock::time_point()> now)
    : limits_(limits), now_(std::move(now)) {
    // parts_ is wiped by removeLeftovers() and only then recreated; all three folders are then
    // limited to their owner.
    try {
        fs::create_directories(root);
        root_ = fs::canonical(root);
        files_ = root_ / "files";
        parts_ = root_ / "parts";
        fs::create_directories(files_);
        removeLeftovers();
        fs::create_directories(parts_);
        for (const auto& folder : {root_, files_, parts_}) {
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        }
    } catch (const fs::filesystem_error& error) {
        // Said so that an admin knows which folder to create or hand over, and why.
        const fs::path& folder = error.path1().empty() ? root : error.path1();
        throw std::runtime_error("cannot use the storage folder " + folder.string() + ": " + error.code().message());
    }
    sweep();
}

RelayStorage::~RelayStorage() = default;

void RelayStorage::removeLeftovers() {
    // Uploads of an earlier run can never be completed: nobody holds their ids any more.
    fs::remove_all(parts_);
    // Half-written files of an earlier version's completion.
    std::error_code error;
    // With the error_code overload a failure just ends the loop, and startup goes on.
    for (const auto& entry : fs::directory_iterator(files_, error)) {
        const std::string name = entry.path().filename().string();
        // A file named just ".tmp" is left alone.
        if (name.size() > 4 && name.ends_with(".tmp")) {
            fs::remove(entry.path(), error);
        }
    }
}

bool RelayStorage::isUploadId(std::string_view text) { return text.size() == idLength && isLowerHex(text); }

bool RelayStorage::isKey(std::string_view text) {
    // A key is 32 lowercase hex digits, a dot, then a table extension or "bin"; no slash or
    // dot-dot can pass, so files_ / key stays inside the folder.
    if (text.size() <= idLength + 1 || text[idLength] != '.' || !isLowerHex(text.substr(0, idLength))) {
        return false;
    }
    const std::string_view extension = text.substr(idLength + 1);
    return extension == "bin" || std::any_of(typeTable.begin(), typeTable.end(),
                                             [&](const TypeRow& row) { return row.extension == extension; });
}

// "bin" is not in the table, so it gets "application/octet-stream" like any unknown extension.
std::string RelayStorage::contentTypeFor(std::string_view key) {
    const auto dot = key.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    for (const auto& row : typeTable) {
        if (row.extension == extension) return std::string(row.contentType);
    }
    return "application/octet-stream";
}

RelayStorage::Result RelayStorage::begin(const std::string& filename, const std::string& contentType,
                                         Started& started) {
    std::lock_guard lock(mutex_);
    // Counted and inserted under the same lock, so the cap holds however many begin at once.
    if (uploads_.size() >= limits_.maxOpenUploads) {
        return {Status::full, "too many open uploads"};
    }
    // Key and upload id are drawn separately, so knowing a file's key tells nothing of the upload
    // id.
    started = {randomId() + '.' + std::string(extensionFor(filename, contentType)), randomId()};
    auto upload = std::make_shared<Upload>();
    upload->key = started.key;
    upload->path = parts_ / started.uploadId;
    // O_EXCL refuses a path that already exists; the descriptor closes at once and the empty file
    // stays, and on failure nothing is recorded.
    if (!FileDescriptor(::open(upload->path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)).valid()) {
        return {Status::failed, "could not start the upload"};
    }
    upload->lastActivity = now_();
    uploads_[started.uploadId] = std::move(upload);
    return {};
}

// Callers hold mutex_; a right upload id with another key is refused as unknown.
std::shared_ptr<RelayStorage::Upload> RelayStorage::find(const std::string& key, const std::string& uploadId,
                                                         Result& refusal) const {
    const auto found = uploads_.find(uploadId);
    if (found == uploads_.end() || found->second->key != key) {
        refusal = {Status::unknown, "unknown upload"};
        return nullptr;
    }
    return found->second;
}

RelayStorage::Result RelayStorage::openPart(const std::string& key, const std::string& uploadId, int number,
                                            std::unique_ptr<PartWriter>& writer) {
    // maxPartNumber bounds the offset: part n sits at (n - 1) * partBytes.
    if (number < 1 || number > maxPartNumber) {
        return {Status::invalid, "part numbers run from 1 to 10000"};
    }
    // A writer handed in goes before the locks: it leaves its upload under the upload's lock.
    writer.reset();
    Result refusal;
    std::lock_guard lock(mutex_);
    const std::shared_ptr<Upload> upload = find(key, uploadId, refusal);
    if (!upload) {
        return refusal;
    }
    std::lock_guard uploadLock(upload->mutex);
    if (upload->state != Upload::State::open) {
        return {Status::busy, "upload is being completed"};
    }
    writer.reset(new PartWriter());
    writer->upload_ = upload;
    writer->storage_ = this;
    writer->number_ = number;
    // Taking writing[number] over makes any older writer of this part fail at its next write or
    // finish.
    writer->generation_ = ++upload->generations;
    // Widened before multiplying so that large part numbers cannot overflow int.
    writer->offset_ = static_cast<std::int64_t>(number - 1) * limits_.partBytes;
    // The part's bytes are about to be overwritten: an earlier copy no longer counts.
    upload->writing[number] = writer->generation_;
    // Until the new copy finishes, complete() cannot accept the old etag for this number.
    upload->parts.erase(number);
    upload->lastActivity = now_();
    return {};
}

RelayStorage::Result RelayStorage::complete(const std::string& key, const std::string& uploadId,
                                            const std::vector<ListedPart>& parts) {
    std::shared_ptr<Upload> upload;
    std::int64_t size = 0;
    {
        std::lock_guard lock(mutex_);
        Result refusal;
        upload = find(key, uploadId, refusal);
        if (!upload) {
            return refusal;
        }
        std::lock_guard uploadLock(upload->mutex);
        if (upload->state != Upload::State::open) {
            return {Status::busy, "upload is being completed"};
        }
        if (parts.empty()) {
            return {Status::invalid, "parts must not be empty"};
        }
        // The list must be exactly 1..n: [1, 3] says part 2 is missing, [1, 1] breaks the
        // ascending order.
        long long expected = 1;
        for (const auto& part : parts) {
            if (part.number < expected) {
                return {Status::invalid, "parts must be listed in ascending order"};
            }
            if (part.number > expected) {
                return {Status::invalid, "part " + std::to_string(expected) + " is missing"};
            }
            const auto stored = upload->parts.find(static_cast<int>(part.number));
            if (stored == upload->parts.end() || stored->second.etag != part.etag) {
                return {Status::invalid, "part " + std::to_string(part.number) + " is missing or its etag differs"};
            }
            // Only the last listed part may be shorter than partBytes.
            const bool last = part.number == static_cast<long long>(parts.size());
            if (!last && stored->second.size != limits_.partBytes) {
                return {Status::invalid, "part " + std::to_string(part.number) + " is shorter than the part size"};
            }
            // The last part sets the final value: three parts of 5 MiB each, the last holding 2
            // MiB, give 12 MiB.
            size = (part.number - 1) * limits_.partBytes + stored->second.size;
            ++expected;
        }
        // Claimed: parts and aborts for this upload are refused from here on.
        upload->state = Upload::State::completing;
    }

    // Every part is already in place: trim what unlisted parts may have added, and rename.
    // The file's age counts from now, on the storage's clock.
    const auto since = now_().time_since_epoch();
    // Both access and modification times become now_(): 12.25 s since the epoch gives {12,
    // 250000000}.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const timespec times[2] = {
        {static_cast<time_t>(seconds.count()),
         static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())},
        {static_cast<time_t>(seconds.count()),
         static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())},
    };
    // On disk, name and all, before the answer says the file is there.
    const fs::path stored = files_ / key;
    FileDescriptor file(::open(upload->path.c_str(), O_RDWR | O_CLOEXEC));
    const int fd = file.get();
    // ftruncate cuts off bytes that parts numbered above the list wrote beyond the file's size.
    bool ok = file.valid() && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::futimens(fd, times) == 0 && sync(fd);
    // A write that fails only at close would leave a damaged file behind a success.
    ok = file.close() && ok;
    std::error_code error;
    if (ok) {
        // Done only after data and times are synced.
        fs::rename(upload->path, stored, error);
    }
    const bool renamed = ok && !error;
    // Syncs the folder so the new name itself is on disk before success is returned.
    ok = renamed && syncFolder(files_);
    // Same lock order as elsewhere; the upload is dropped whether storing worked or not.
    std::lock_guard lock(mutex_);
    uploads_.erase(uploadId);
    std::lock_guard uploadLock(upload->mutex);
    upload->state = Upload::State::gone;
    if (!ok) {
        // Removes the file under whichever name it has now.
        fs::remove(renamed ? stored : upload->path, error);
        return {Status::failed, "could not store the file"};
    }
    return {};
}

// A syncFile set in the limits replaces fsync; either way zero means success.
bool RelayStorage::sync(int fd) const { return (limits_.syncFile ? limits_.syncFile(fd) : ::fsync(fd)) == 0; }

bool RelayStorage::syncFolder(const fs::path& folder) const {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && sync(fd.get());
}

// Caller holds mutex_; once gone, writers fail at their next chunk and failure() reports an
// unknown upload.
void RelayStorage::discard(const std::string& uploadId, Upload& upload) {
    uploads_.erase(uploadId);
    std::lock_guard uploadLock(upload.mutex);
    upload.state = Upload::State::gone;
    std::error_code ignored;
    fs::remove(upload.path, ignored);
}

RelayStorage::Result RelayStorage::abort(const std::string& key, const std::string& uploadId) {
    std::lock_guard lock(mutex_);
    Result refusal;
    const std::shared_ptr<Upload> upload = find(key, uploadId, refusal);
    if (!upload) {
        return refusal;
    }
    {
        std::lock_guard uploadLock(upload->mutex);
        // Once complete() has claimed the upload it answers busy instead of deleting the file
        // under it.
        if (upload->state != Upload::State::open) {
            return {Status::busy, "upload is being completed"};
        }
    }
    discard(uploadId, *upload);
    return {};
}

RelayStorage::Result RelayStorage::remove(const std::string& key) {
    if (!isKey(key)) {
        return {Status::unknown, "unknown file"};
    }
    std::error_code error;
    // A missing file gives false with no error code, and is reported as unknown rather than
    // failed.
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
    // symlink_status does not follow links, so a symlink never counts as a stored file.
    if (!fs::is_regular_file(fs::symlink_status(path, error))) {
        return std::nullopt;
    }
    return path;
}

void RelayStorage::sweep() {
    // One reading of the clock for the whole sweep.
    const Clock::time_point now = now_();
    {
        std::lock_guard lock(mutex_);
        // Collected first because discard() erases from the map being walked.
        std::vector<std::pair<std::string, std::shared_ptr<Upload>>> quiet;
        for (const auto& [uploadId, upload] : uploads_) {
            std::lock_guard uploadLock(upload->mutex);
            // An upload with a part still being written is never expired, however old its last
            // activity.
            if (upload->state == Upload::State::open && upload->writing.empty() &&
                now - upload->lastActivity >= limits_.uploadExpiry) {
                quiet.emplace_back(uploadId, upload);
            }
        }
        for (const auto& [uploadId, upload] : quiet) {
            discard(uploadId, *upload);
        }
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(files_, error)) {
        struct stat info {};
        // lstat, not stat, so a symlink's own time is used; only names that are keys are touched.
        if (isKey(entry.path().filename().string()) && ::lstat(entry.path().c_str(), &info) == 0 &&
            now - modified(info) >= limits_.fileExpiry) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

std::size_t RelayStorage::openUploads() const {
    std::lock_guard lock(mutex_);
    return uploads_.size();
}

}  // namespace vellomar
