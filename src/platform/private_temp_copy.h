#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <stop_token>

namespace vellomar {

// Private temporary copies of the user's files: for uploads that must not see
// the original change under them, and for a dropped file the desktop hands
// over only for the moment of the drop. Every copy lies in one folder of this process
// under the temporary folder (mode 0700), is created exclusively with mode 0600
// and is filled by the kernel (copy_file_range), never through a user-space
// buffer. Safe to call from any thread.
class PrivateTempCopy {
public:
    // The source holds more bytes than the caller accepts; nothing was copied.
    class TooLarge : public std::runtime_error {
    public:
        TooLarge(std::int64_t size, std::int64_t limit);
        std::int64_t size() const { return size_; }
        std::int64_t limit() const { return limit_; }

    private:
        std::int64_t size_;
        std::int64_t limit_;
    };

    // The copy could not be made; what() names the step and the system's reason.
    class Failed : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();

    // Copies the regular file at `sourcePath` to `prefix` + a new upper-case UUID
    // + "." + keptExtension() of the source's name (a source without one gives
    // a name ending in "."), and returns the copy's path. The size limit is
    // checked on the source before anything is created, and again while copying
    // in case the source grows. Throws TooLarge or Failed (also when `stop` is requested
    // during the copy); a failed copy leaves no file.
    static QString copy(const QString& sourcePath, const QString& prefix, std::int64_t maxBytes = noLimit,
                        std::stop_token stop = {});

    // Deletes a copy; a missing file or a failure is ignored.
    static void remove(const QString& path) noexcept;

    // This process's private folder, created on first use. Throws Failed.
    static QString folder();

    // The extension a copy keeps, taken from the file name alone: kept only
    // when it is 1 to 10 ASCII letters or digits, otherwise empty.
    static QString keptExtension(const QString& fileName);

    // Removes the copy at `path` (once one is set) when it goes out of scope.
    struct ScopedRemoval {
        QString path;
        ScopedRemoval() = default;
        explicit ScopedRemoval(QString copyPath) : path(std::move(copyPath)) {}
        ~ScopedRemoval() { remove(path); }
        ScopedRemoval(const ScopedRemoval&) = delete;
        ScopedRemoval& operator=(const ScopedRemoval&) = delete;
    };
};

}  // namespace vellomar
