#pragma once

#include "platform/file_descriptor.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

// The relay's files on disk and its open multipart uploads. Every name it puts
// on disk is one it generated (random hex), never one a client sent, so
// nothing is ever written outside its folder.
//
// An open upload is one sparse file: part n is written at (n - 1) * partBytes
// as it arrives, and completing checks the part list, trims the file to its
// size, flushes it to disk and renames it into place. A file is open only
// while a part is being written to it, so quiet uploads hold no descriptor;
// their number is capped. Open uploads live in memory; whatever an earlier
// run left half-done is removed at start.
class RelayStorage {
public:
    using Clock = std::chrono::system_clock;

    enum class Status { ok, unknown, busy, invalid, tooLarge, full, failed };
    struct [[nodiscard]] Result {
        Status status = Status::ok;
        std::string message;
    };
    struct Started {
        std::string key;
        std::string uploadId;
    };
    struct ListedPart {
        long long number = 0;
        std::string etag;
    };
    struct Limits {
        std::int64_t partBytes = 5'242'880;
        // Without a part for this long, an open upload is dropped.
        Clock::duration uploadExpiry = std::chrono::hours(1);
        // Stored files older than this are deleted.
        Clock::duration fileExpiry = std::chrono::hours(24);
        // Uploads open at once; a further start is refused until one completes, is aborted or expires.
        std::size_t maxOpenUploads = 64;
        // Flushes a file or folder to disk; empty: fsync.
        std::function<int(int fd)> syncFile;
    };

    static constexpr int maxPartNumber = 10000;

    struct Upload;
    struct StoredPart;

    // One part on its way to its place in the upload's file. A newer copy of
    // the same part, an abort or a completion stops it; dropped unfinished,
    // it leaves the part unrecorded.
    class PartWriter {
    public:
        ~PartWriter();
        PartWriter(const PartWriter&) = delete;
        PartWriter& operator=(const PartWriter&) = delete;

        // Writes the bytes at their place in the file. False when the part outgrows the
        // part size (see tooLarge()) or the write fails.
        [[nodiscard]] bool write(const char* data, std::size_t length);
        bool tooLarge() const { return tooLarge_; }
        std::int64_t size() const { return size_; }
        // Records the part; its etag on success.
        Result finish(std::string& etag);
        // Why write() or finish() failed.
        Result failure() const;

    private:
        friend class RelayStorage;
        PartWriter() = default;

        std::shared_ptr<Upload> upload_;
        const RelayStorage* storage_ = nullptr;
        int number_ = 0;
        std::uint64_t generation_ = 0;
        std::int64_t offset_ = 0;
        std::int64_t size_ = 0;
        // The upload's file, opened at the first write and closed when the part ends.
        FileDescriptor fd_;
        bool tooLarge_ = false;
        bool failed_ = false;
    };

    // Throws std::filesystem::filesystem_error when the folder cannot be prepared.
    RelayStorage(const std::filesystem::path& root, Limits limits,
                 std::function<Clock::time_point()> now = &Clock::now);
    ~RelayStorage();

    static bool isKey(std::string_view text);
    static bool isUploadId(std::string_view text);
    // The type a stored file is served with, from its key's extension.
    static std::string contentTypeFor(std::string_view key);

    // Status full when maxOpenUploads are open, failed when the upload's file cannot be created.
    Result begin(const std::string& filename, const std::string& contentType, Started& started);
    Result openPart(const std::string& key, const std::string& uploadId, int number,
                    std::unique_ptr<PartWriter>& writer);
    // Waits on the disk: call it away from the threads that serve connections.
    Result complete(const std::string& key, const std::string& uploadId, const std::vector<ListedPart>& parts);
    Result abort(const std::string& key, const std::string& uploadId);
    Result remove(const std::string& key);
    std::optional<std::filesystem::path> storedFile(const std::string& key) const;

    // Drops open uploads that went quiet and stored files past their age.
    void sweep();
    std::size_t openUploads() const;

    const std::filesystem::path& root() const { return root_; }
    const Limits& limits() const { return limits_; }

private:
    std::shared_ptr<Upload> find(const std::string& key, const std::string& uploadId, Result& refusal) const;
    void removeLeftovers();
    void discard(const std::string& uploadId, Upload& upload);
    bool sync(int fd) const;
    bool syncFolder(const std::filesystem::path& folder) const;

    std::filesystem::path root_;
    std::filesystem::path files_;
    std::filesystem::path parts_;
    const Limits limits_;
    const std::function<Clock::time_point()> now_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Upload>> uploads_;
};

}  // namespace vellomar
