#pragma once

#include <QCryptographicHash>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

// The relay's files on disk and its open multipart uploads. Every name it puts
// on disk is one it generated (random hex, a part number), never one a client
// sent, so nothing is ever written outside its folder. Open uploads live in
// memory; their parts left over from an earlier run are removed at start.
class RelayStorage {
public:
    enum class Status { ok, unknown, busy, invalid, failed };
    struct Result {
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

    static constexpr int maxPartNumber = 10000;

    // One part streamed to a temporary file; dropped uncommitted, it leaves nothing behind.
    class PartWriter {
    public:
        ~PartWriter();
        PartWriter(const PartWriter&) = delete;
        PartWriter& operator=(const PartWriter&) = delete;

        bool write(const char* data, std::size_t length);
        std::int64_t size() const { return size_; }
        const std::string& etag() const { return etag_; }

    private:
        friend class RelayStorage;
        PartWriter() = default;

        std::string key_;
        std::string uploadId_;
        int number_ = 0;
        std::filesystem::path temporary_;
        int fd_ = -1;
        QCryptographicHash hash_{QCryptographicHash::Md5};
        std::int64_t size_ = 0;
        std::string etag_;
        bool committed_ = false;
    };

    // Throws std::filesystem::filesystem_error when the folder cannot be prepared.
    explicit RelayStorage(const std::filesystem::path& root);

    static bool isKey(std::string_view text);
    static bool isUploadId(std::string_view text);
    // The type a stored file is served with, from its key's extension.
    static std::string contentTypeFor(std::string_view key);

    Started begin(const std::string& filename, const std::string& contentType);
    Result openPart(const std::string& key, const std::string& uploadId, int number,
                    std::unique_ptr<PartWriter>& writer);
    Result commitPart(PartWriter& writer);
    Result complete(const std::string& key, const std::string& uploadId, const std::vector<ListedPart>& parts);
    Result abort(const std::string& key, const std::string& uploadId);
    Result remove(const std::string& key);
    std::optional<std::filesystem::path> storedFile(const std::string& key) const;

    const std::filesystem::path& root() const { return root_; }

private:
    struct StoredPart {
        std::string etag;
        std::int64_t size = 0;
    };
    struct Upload {
        std::string key;
        std::map<int, StoredPart> parts;
        bool completing = false;
    };

    // The upload when it exists under that key; else the refusal to send.
    Upload* find(const std::string& key, const std::string& uploadId, Result& refusal);
    bool assemble(const std::vector<ListedPart>& parts, const std::filesystem::path& uploadFolder,
                  const std::filesystem::path& target);

    std::filesystem::path root_;
    std::filesystem::path files_;
    std::filesystem::path parts_;
    std::mutex mutex_;
    std::map<std::string, Upload> uploads_;
};

}  // namespace vellomar
