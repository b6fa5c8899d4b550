#pragma once

#include <QString>

#include <sys/types.h>

namespace vellomar {

// What is at a settings file's path, found without opening anything but a
// regular file, and that without waiting: a named pipe there would block the
// start for ever, a device could do anything.
struct SettingsFile {
    // A regular file that could be opened for reading.
    bool usable = false;
    // Its permission bits, when usable.
    mode_t mode = 0;
    // Why something at the path is not used, naming the path and the reason,
    // followed by `consequence`; empty when the path is usable or holds nothing.
    QString warning;

    static SettingsFile check(const QString& path, const QString& consequence);
};

}  // namespace vellomar
