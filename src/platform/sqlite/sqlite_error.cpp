/*
 * Maps an error's code onto the Kind a person can act on.
 */
#include "platform/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace vellomar {

SqliteError::Kind SqliteError::kind() const {
    // The layer's decode code is checked first. invalidName (-2) falls through: its low byte is
    // 0xfe, which matches no case, so it gives other.
    if (code_ == decodeFailed) {
        return Kind::undecodableRow;
    }
    // Extended codes carry the primary one in their low byte.
    switch (code_ & 0xff) {
    case SQLITE_READONLY:
        return Kind::readOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Kind::damaged;
    case SQLITE_FULL:
        return Kind::diskFull;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Kind::cannotOpen;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::inUse;
    // An extended code such as SQLITE_IOERR_READ (266) lands here, since 266 & 0xff is 10.
    case SQLITE_IOERR:
        return Kind::diskError;
    default:
        return Kind::other;
    }
}

}  // namespace vellomar
