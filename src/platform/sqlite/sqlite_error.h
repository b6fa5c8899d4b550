#pragma once

#include <QString>

#include <stdexcept>

namespace vellomar {

// A failed SQLite call, or a row that does not fit its record. The layer throws
// it; the stores catch it and carry on, as their callers never see database errors.
class SqliteError : public std::runtime_error {
public:
    // SQLite's own result codes, and two of the layer's own.
    static constexpr int decodeFailed = -1;  // a row no record can be made of
    static constexpr int invalidName = -2;   // a table or column name that is not a plain identifier

    // What went wrong, in the terms a person can act on.
    enum class Kind { readOnly, damaged, diskFull, cannotOpen, inUse, diskError, undecodableRow, other };

    SqliteError(int code, const QString& message, int systemErrno = 0)
        : std::runtime_error(message.toStdString()), code_(code), systemErrno_(systemErrno) {}

    int code() const { return code_; }
    Kind kind() const;
    // The operating system's error number behind a failed file operation, else 0.
    int systemErrno() const { return systemErrno_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int code_;
    int systemErrno_;
};

}  // namespace vellomar
