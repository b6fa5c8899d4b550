/*
 * Makes private copies of video files. copy() opens the source without blocking, checks that it is
 * a regular file and then asks privateFolder() for the folder, which is made once under a mutex.
 * It then creates a new UUID-named target and streams the contents through copyContents. That copy
 * uses copy_file_range and falls back to copyByChunks. On a failed copy the partial target is
 * unlinked and no path is returned.
 */
#include "window/temporary_video_copy.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vellomar {
namespace {

// Both copy paths move at most 1 MiB per call: it is the length asked of copy_file_range and the
// size of the read buffer.
constexpr size_t chunkBytes = 1 << 20;

// Owns a raw descriptor and closes it on scope exit, so every early return in copy() releases both
// files. A negative descriptor from a failed open is never closed. Copying is deleted, so a
// descriptor cannot be closed twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Loops because write may take fewer bytes than asked: if it takes 300 of 1000 bytes, data
// advances by 300 and the next call asks for 700. EINTR retries, and any other error gives false.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Plain reads and writes where the kernel cannot copy between the two files.
bool copyByChunks(int from, int to) {
    std::vector<char> buffer(chunkBytes);
    for (;;) {
        const ssize_t read = ::read(from, buffer.data(), buffer.size());
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A read of zero bytes is end of file, which means success. A read error other than EINTR
        // gives false.
        if (read == 0) {
            return true;
        }
        // Each chunk is written in full before the next read, so the target grows in source order.
        if (!writeAll(to, buffer.data(), static_cast<size_t>(read))) {
            return false;
        }
    }
}

// The null offsets make copy_file_range read and advance both descriptors' own file positions.
// This is what lets the fallback resume mid-file instead of starting over.
bool copyContents(int from, int to) {
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, chunkBytes, 0);
        // A positive count is progress, so the loop asks for the next chunk. Zero means the source
        // is exhausted.
        if (copied > 0) {
            continue;
        }
        if (copied == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        // Other file systems, old kernels: fall back from where the copy stands.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            return copyByChunks(from, to);
        }
        return false;
    }
}

}  // namespace

TemporaryVideoCopy::TemporaryVideoCopy(QString parentFolder) : parentFolder_(std::move(parentFolder)) {}

// Function-local static: it is made once, even under concurrent first calls, and every caller
// shares the same instance and so the same folder.
std::shared_ptr<TemporaryVideoCopy> TemporaryVideoCopy::shared() {
    static const auto instance = std::make_shared<TemporaryVideoCopy>(QDir::tempPath());
    return instance;
}

// Examples: "/a/clip.MOV" gives "MOV"; "x.tar.gz" gives "gz"; ".hidden" gives empty because its
// dot comes first; "clip." gives empty; "a.mp4?" gives empty because '?' is not a letter or digit.
QString TemporaryVideoCopy::keptExtension(const QString& fileName) {
    const QString name = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        return {};
    }
    const QString extension = name.mid(dot + 1);
    if (extension.isEmpty() || extension.size() > 10) {
        return {};
    }
    for (QChar c : extension) {
        const ushort code = c.unicode();
        const bool asciiLetterOrDigit = (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
                                        (code >= 'A' && code <= 'Z');
        if (!asciiLetterOrDigit) {
            return {};
        }
    }
    return extension;
}

// Caches the folder under mutex_, so concurrent first calls make only one folder. A failed mkdtemp
// leaves folder_ empty, so a later call tries again.
std::optional<QString> TemporaryVideoCopy::privateFolder() {
    std::lock_guard lock(mutex_);
    if (!folder_) {
        // mkdtemp creates a new folder with mode 0700 that no one else can have prepared.
        QByteArray pattern = QFile::encodeName(QDir(parentFolder_).filePath(QStringLiteral("vellomar-XXXXXX")));
        // mkdtemp overwrites the six X's in the mutable buffer, so the buffer is decoded back into
        // the real path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            return std::nullopt;
        }
        folder_ = QFile::decodeName(pattern);
    }
    return folder_;
}

std::optional<QString> TemporaryVideoCopy::copy(const QString& sourcePath) {
    // Non-blocking open, so a FIFO cannot hang the copy; it is refused just below.
    FileDescriptor source(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // fstat runs on the opened descriptor, not the path, so the regular-file check applies to the
    // very file that will be read.
    if (!source.valid() || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    ::fcntl(source.get(), F_SETFL, ::fcntl(source.get(), F_GETFL) & ~O_NONBLOCK);

    // The folder is made only after the source passes its checks, so a refused source never
    // creates a folder.
    const std::optional<QString> folder = privateFolder();
    if (!folder) {
        return std::nullopt;
    }
    // The full stop stays even without an extension.
    const QString name = QStringLiteral("vellomar-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QLatin1Char('.') + keptExtension(QFileInfo(sourcePath).fileName());
    const QString target = QDir(*folder).filePath(name);
    const QByteArray targetName = QFile::encodeName(target);
    // O_CREAT with O_EXCL and O_NOFOLLOW refuses any existing file or link at the name, so a valid
    // descriptor is always a newly created file with at most mode 0600.
    FileDescriptor copy(::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.valid()) {
        return std::nullopt;
    }
    // A failed copy unlinks the partial target before returning none. Both descriptors still close
    // when they go out of scope.
    if (!copyContents(source.get(), copy.get())) {
        ::unlink(targetName.constData());
        return std::nullopt;
    }
    return target;
}

}  // namespace vellomar
