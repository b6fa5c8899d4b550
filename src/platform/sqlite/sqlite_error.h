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

    SqliteError(int code, const QString& message) : std::runtime_error(message.toStdString()), code_(code) {}

    int code() const { return code_; }

private:
    int code_;
};

}  // namespace vellomar
