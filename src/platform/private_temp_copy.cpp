#include "platform/private_temp_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

namespace vellomar {
namespace {

// Large enough that a stop request is seen within a fraction of a second.
constexpr std::size_t copySlice = 64 * 1024 * 1024;
constexpr std::size_t fallbackBuffer = 256 * 1024;

[[noreturn]] void fail(int error, const QString& what) {
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error a late write failure leaves behind.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Removes the folder at exit when it is empty, so processes leave nothing behind.
struct FolderHolder {
    QString path;
    ~FolderHolder() {
        if (!path.isEmpty()) {
            ::rmdir(QFile::encodeName(path).constData());
        }
    }
};

FolderHolder& holder() {
    static FolderHolder instance;
    return instance;
}

std::mutex& folderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Copies with plain reads and writes where copy_file_range cannot (another
// file system on older kernels, special files).
int copyByReading(int from, int to, std::int64_t offset, const std::stop_token& stop) {
    std::string buffer(fallbackBuffer, '\0');
    while (true) {
        if (stop.stop_requested()) {
            return ECANCELED;
        }
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        ssize_t written = 0;
        while (written < got) {
            const ssize_t put = ::write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            written += put;
        }
        offset += got;
    }
}

int copyContent(int from, int to, const std::stop_token& stop) {
    std::int64_t copied = 0;
    while (true) {
        if (stop.stop_requested()) {
            return ECANCELED;
        }
        const ssize_t moved = ::copy_file_range(from, nullptr, to, nullptr, copySlice, 0);
        if (moved < 0) {
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
                return copyByReading(from, to, copied, stop);
            }
            return errno;
        }
        if (moved == 0) {
            return 0;
        }
        copied += moved;
    }
}

}  // namespace

QString PrivateTempCopy::folder() {
    std::lock_guard lock(folderMutex());
    FolderHolder& folder = holder();
    if (folder.path.isEmpty()) {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/vellomar-XXXXXX"));
        // mkdtemp makes the folder with mode 0700, under a name nobody could have prepared.
        if (::mkdtemp(pattern.data()) == nullptr) {
            fail(errno, QStringLiteral("Could not create a private temporary folder"));
        }
        folder.path = QFile::decodeName(pattern);
    }
    return folder.path;
}

QString PrivateTempCopy::copy(const QString& sourcePath, const QString& prefix, std::stop_token stop) {
    const QString target = folder() + QLatin1Char('/') + prefix
                           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
                           + QFileInfo(sourcePath).suffix();

    Descriptor from(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0) {
        fail(errno, QStringLiteral("Could not open the file to copy"));
    }
    struct stat info {};
    if (::fstat(from.get(), &info) != 0) {
        fail(errno, QStringLiteral("Could not read the file to copy"));
    }
    if (!S_ISREG(info.st_mode)) {
        fail(EINVAL, QStringLiteral("Only a regular file can be copied"));
    }

    const QByteArray targetName = QFile::encodeName(target);
    Descriptor to(::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (to.get() < 0) {
        fail(errno, QStringLiteral("Could not create the temporary copy"));
    }
    int error = copyContent(from.get(), to.get(), stop);
    const int closeError = to.close();
    if (error == 0) {
        error = closeError;
    }
    if (error != 0) {
        ::unlink(targetName.constData());
        fail(error, error == ECANCELED ? QStringLiteral("The copy was stopped")
                                       : QStringLiteral("Could not copy the file"));
    }
    return target;
}

void PrivateTempCopy::remove(const QString& copyPath) noexcept {
    try {
        QString own;
        {
            std::lock_guard lock(folderMutex());
            own = holder().path;
        }
        if (own.isEmpty() || QFileInfo(copyPath).absolutePath() != own) {
            return;
        }
        ::unlink(QFile::encodeName(copyPath).constData());
    } catch (...) {
        // Clean-up only: a copy left behind is removed with the temporary folder.
    }
}

}  // namespace vellomar
