/*
 * Checks a name against the plain-identifier rule and wraps it in double quotes.
 */
#include "platform/sqlite/sqlite_identifier.h"

#include "platform/sqlite/sqlite_error.h"

namespace vellomar {

QString sqlIdentifier(const QString& name) {
    // Empty names and a leading digit fail before the loop. The loop then needs every character to
    // be an ASCII letter, digit or "_", so user_2 passes while 2user and user-name throw.
    bool valid = !name.isEmpty() && !name.front().isDigit();
    for (const QChar c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        valid = valid && plain;
    }
    if (!valid) {
        throw SqliteError(SqliteError::invalidName, QStringLiteral("invalid SQL identifier"));
    }
    // Quoting also lets a keyword such as order serve as a name.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace vellomar
