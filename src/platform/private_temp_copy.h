#pragma once

#include <QString>

#include <stop_token>

namespace vellomar {

// Temporary copies of the user's files, for uploads that must not read a file
// the user may still change or move. Every copy lives in one private folder of
// this process under the temporary folder (mode 0700, made with mkdtemp); each
// file is created exclusively with mode 0600 and filled with copy_file_range.
class PrivateTempCopy {
public:
    // Copies `sourcePath` to "<prefix><UUID>.<extension of the source>" and
    // returns the copy's path. Throws std::system_error naming what failed; a
    // half-written copy is removed first. A stop request ends the copy early
    // with std::system_error (ECANCELED).
    static QString copy(const QString& sourcePath, const QString& prefix, std::stop_token stop = {});

    // Deletes a copy made by copy(); paths outside the private folder are left alone.
    static void remove(const QString& copyPath) noexcept;

    // The private folder, made on first use. Throws std::system_error.
    static QString folder();
};

}  // namespace vellomar
