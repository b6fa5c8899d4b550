/*
 * Makes private temporary copies of user files, all held in one process-wide folder created by
 * mkdtemp under the temporary folder and checked to be a 0700 directory owned by the effective
 * user. copy opens the source without blocking and refuses anything that is not a regular file or
 * is over the limit. It then creates a uniquely named file exclusively with mode 0600 and fills it
 * in the kernel, falling back from copy_file_range to sendfile when the first call is refused. Any
 * failure after the target exists unlinks it before the exception leaves.
 */
#include "platform/private_temp_copy.h"

#include "platform/file_descriptor.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace vellomar {
namespace {

// One kernel call moves at most this much, so a huge file is copied in a few calls.
constexpr std::int64_t sliceBytes = std::int64_t(1) << 30;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void fail(const QString& what, int error) {
    throw PrivateTempCopy::Failed((what + QStringLiteral(": ") + systemReason(error)).toStdString());
}

// The folder belongs to this process: made by mkdtemp, owned by us, 0700, not a link.
bool isOurPrivateFolder(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 0777) == 0700;
}

class FolderHolder {
public:
    // Runs at static destruction; rmdir fails and leaves the folder in place while copies remain
    // in it.
    ~FolderHolder() {
        // Removed at exit when no copy is left in it.
        if (!path_.isEmpty()) {
            ::rmdir(path_.constData());
        }
    }

    QByteArray get() {
        std::lock_guard lock(mutex_);
        // The folder is checked again on every call and recreated when it was removed or replaced;
        // lstat makes a link in its place fail the check.
        if (path_.isEmpty() || !isOurPrivateFolder(path_)) {
            QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/vellomar-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) {
                fail(QStringLiteral("Could not create a private temporary folder"), errno);
            }
            // The result is checked before it is stored, so a folder that does not meet the rule
            // is never handed out.
            if (!isOurPrivateFolder(pattern)) {
                throw PrivateTempCopy::Failed("The private temporary folder is not private.");
            }
            path_ = pattern;
        }
        return path_;
    }

private:
    std::mutex mutex_;
    QByteArray path_;
};

FolderHolder& holder() {
    static FolderHolder folder;
    return folder;
}

bool kernelCopyUnsupported(int error) {
    // These are the errors copy_file_range gives when a file system pair or the kernel does not
    // support it; they switch the copy to sendfile.
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// Moves up to `limit` bytes from `in` to `out` inside the kernel; returns the count.
std::int64_t kernelCopy(int in, int out, std::int64_t limit, const QString& name, const std::stop_token& stop) {
    std::int64_t copied = 0;
    bool useSendfile = false;
    while (copied < limit) {
        // A copy of many gigabytes must not outlive the upload that asked for it.
        if (stop.stop_requested()) {
            throw PrivateTempCopy::Failed(QStringLiteral("The copy of %1 was cancelled.").arg(name).toStdString());
        }
        // Each call asks for at most 1 GiB: a 2.5 GiB source with no limit takes requests of 1, 1
        // and 0.5 GiB, and a fourth call returning 0 ends the loop.
        const auto wanted = static_cast<std::size_t>(std::min(limit - copied, sliceBytes));
        const ssize_t moved = useSendfile ? ::sendfile(out, in, nullptr, wanted)
                                          : ::copy_file_range(in, nullptr, out, nullptr, wanted, 0);
        if (moved < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Some file system pairs refuse copy_file_range; sendfile also stays in the kernel.
            if (!useSendfile && copied == 0 && kernelCopyUnsupported(errno)) {
                useSendfile = true;
                continue;
            }
            fail(QStringLiteral("Could not copy %1").arg(name), errno);
        }
        // Zero bytes moved means end of file, so a source that shrinks during the copy gives a
        // shorter copy without an error.
        if (moved == 0) {
            break;
        }
        copied += moved;
    }
    return copied;
}

}  // namespace

PrivateTempCopy::TooLarge::TooLarge(std::int64_t size, std::int64_t limit)
    : std::runtime_error("The file holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
                         " accepted."),
      size_(size),
      limit_(limit) {}

QString PrivateTempCopy::folder() { return QFile::decodeName(holder().get()); }

QString PrivateTempCopy::keptExtension(const QString& fileName) {
    const QString name = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot <= 0 rejects names with no dot and hidden names such as ".profile".
    if (dot <= 0) {
        return {};
    }
    const QString extension = name.mid(dot + 1);
    // Example: "report.tar.gz" keeps "gz", while "photo.jpeg~" and "a.b c" keep nothing.
    if (extension.isEmpty() || extension.size() > 10) {
        return {};
    }
    for (QChar c : extension) {
        const ushort code = c.unicode();
        const bool asciiLetterOrDigit =
            (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
        if (!asciiLetterOrDigit) {
            return {};
        }
    }
    return extension;
}

QString PrivateTempCopy::copy(const QString& sourcePath, const QString& prefix, std::int64_t maxBytes,
                              std::stop_token stop) {
    const QString name = QFileInfo(sourcePath).fileName();
    // Non-blocking, so that opening a named pipe cannot hang; it is refused below.
    const FileDescriptor source(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!source.valid()) {
        fail(QStringLiteral("Could not open %1").arg(name), errno);
    }
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) {
        fail(QStringLiteral("Could not read the attributes of %1").arg(name), errno);
    }
    // The type comes from the opened descriptor, so the check applies to exactly what will be
    // read.
    if (!S_ISREG(info.st_mode)) {
        throw Failed(QStringLiteral("%1 is not a regular file.").arg(name).toStdString());
    }
    // A source of exactly maxBytes passes; one byte more throws before any target exists.
    if (info.st_size > maxBytes) {
        throw TooLarge(info.st_size, maxBytes);
    }

    // Example: prefix "up-" and source "scan.PDF" give the folder, then "up-", the upper-case UUID
    // and ".PDF".
    const QString target = folder() + QLatin1Char('/') + prefix +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') +
                           keptExtension(name);
    const QByteArray targetBytes = QFile::encodeName(target);
    // O_EXCL with O_NOFOLLOW refuses an existing file or link at the name, so the copy lands in a
    // file this call created.
    const FileDescriptor copyFile(
        ::open(targetBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!copyFile.valid()) {
        fail(QStringLiteral("Could not create a temporary copy of %1").arg(name), errno);
    }
    try {
        // One byte past the limit is enough to tell that the source grew beyond it.
        const std::int64_t limit = maxBytes == noLimit ? noLimit : maxBytes + 1;
        // With maxBytes 100 the copy asks for 101 bytes. A source grown to 150 copies 101 and
        // throws TooLarge(101, 100), so the reported size is at most one past the limit.
        const std::int64_t copied = kernelCopy(source.get(), copyFile.get(), limit, name, stop);
        if (copied > maxBytes) {
            throw TooLarge(copied, maxBytes);
        }
    } catch (...) {
        ::unlink(targetBytes.constData());
        // The original exception continues unchanged once the partial copy is unlinked.
        throw;
    }
    return target;
}

void PrivateTempCopy::remove(const QString& path) noexcept {
    // An empty path, as held by a ScopedRemoval that never got one, is skipped.
    if (!path.isEmpty()) {
        ::unlink(QFile::encodeName(path).constData());
    }
}

}  // namespace vellomar
