#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace vellomar {

// Copies of dropped files that cannot be used where they are. They live in one
// private folder (0700) under the temporary folder, created on first use; each
// copy is created exclusively with mode 0600 and named "vellomar-<UUID>.<ext>".
// Copies are never deleted by the program. Safe from any thread.
class TemporaryVideoCopy {
public:
    explicit TemporaryVideoCopy(QString parentFolder);

    // The instance under the system temporary folder.
    static std::shared_ptr<TemporaryVideoCopy> shared();

    // Copies the file, streaming it in bounded chunks; blocks on the disk. None
    // when the source is not a regular file or the copy fails (nothing is left behind).
    std::optional<QString> copy(const QString& sourcePath);

    // The extension a copy keeps, taken from the file name alone: kept only
    // when it is 1 to 10 ASCII letters or digits, otherwise empty.
    static QString keptExtension(const QString& fileName);

private:
    std::optional<QString> privateFolder();

    QString parentFolder_;
    std::mutex mutex_;
    std::optional<QString> folder_;
};

}  // namespace vellomar
