/*
 * Classifies what is at the path in three steps: stat, then a non-blocking open, then fstat on the
 * opened descriptor. A missing path gives a default result that is neither usable nor warned
 * about. Any other failure gives a warning such as "<path> is a folder, not a regular file;
 * <consequence>".
 */
#include "platform/settings_file.h"

#include "platform/file_descriptor.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellomar {
namespace {

QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("something else");
}

SettingsFile refused(const QString& path, const QString& what, const QString& consequence) {
    SettingsFile file;
    file.warning = QStringLiteral("%1 %2; %3").arg(path, what, consequence);
    return file;
}

SettingsFile notRegular(const QString& path, mode_t mode, const QString& consequence) {
    return refused(path, QStringLiteral("is %1, not a regular file").arg(kindOf(mode)), consequence);
}

// The caller passes errno straight after the failing call, before anything else can change it.
SettingsFile unreadable(const QString& path, int number, const QString& consequence) {
    return refused(path, QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(number))),
                   consequence);
}

}  // namespace

SettingsFile SettingsFile::check(const QString& path, const QString& consequence) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return unreadable(path, errno, consequence);
    }
    if (!S_ISREG(info.st_mode)) {
        return notRegular(path, info.st_mode, consequence);
    }
    // Opened once, without waiting, to learn that it can be read.
    const FileDescriptor descriptor(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!descriptor.valid()) {
        return unreadable(path, errno, consequence);
    }
    if (::fstat(descriptor.get(), &info) != 0) {
        return unreadable(path, errno, consequence);
    }
    // Checked again on the descriptor, because what stat saw may have been replaced before the
    // open. The mode kept is that of the opened file.
    if (!S_ISREG(info.st_mode)) {
        return notRegular(path, info.st_mode, consequence);
    }
    SettingsFile file;
    file.usable = true;
    file.mode = info.st_mode;
    return file;
}

}  // namespace vellomar
