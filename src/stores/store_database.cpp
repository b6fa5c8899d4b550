/*
 * Opens one store's SQLite file and decides, once per run, whether it may be read and written.
 * open() runs openFile at most once. openFile either leaves database_ empty with cannotOpen_ set,
 * or opens the file and, before migrating, sets refusal_ when the file is damaged or from a newer
 * version. notice() and reasonFor turn those states and SqliteError kinds into the sentences a
 * store shows. unreadable() lets a later read failure replace a newer-version refusal.
 */
#include "stores/store_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellomar {
namespace {

// Like mkpath, but every folder it creates is private to the user.
bool makePrivateFolder(const QString& path) {
    // Climbs to the first folder that exists, then creates each missing level with mode 0700 on
    // the way back down: with /a present, /a/b/c makes /a/b and then /a/b/c.
    const QFileInfo info(path);
    if (info.isDir()) {
        return true;
    }
    // A file in the way, or a symbolic link that points nowhere, cannot become the folder.
    if (info.exists() || info.isSymLink()) {
        return false;
    }
    const QString parent = info.absolutePath();
    // The root is its own parent, so the recursion ends there.
    if (parent == info.absoluteFilePath() || !makePrivateFolder(parent)) {
        return false;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
        return true;
    }
    // Another process may create the folder between the check and mkdir; a folder that exists
    // afterwards still counts as success.
    return errno == EEXIST && QFileInfo(path).isDir();
}

// "permission denied", as the system says it, to follow a colon.
QString systemReason(int number) {
    QString text = QString::fromLocal8Bit(std::strerror(number));
    if (!text.isEmpty()) {
        // Only the first character changes; the rest of the system's text is kept as given.
        text[0] = text[0].toLower();
    }
    return text;
}

}  // namespace

QString StoreDatabase::defaultFolder() {
    const QString dataLocation = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataLocation.isEmpty()) {
        return QString();
    }
    return QDir(dataLocation).filePath(QStringLiteral("Vellomar"));
}

StoreDatabase::StoreDatabase(const QString& folder, Names names, const SqliteMigrator& migrator, StoreOpening opening)
    : names_(std::move(names)), folder_(folder), migrator_(migrator) {
    if (opening == StoreOpening::now) {
        open();
    }
}

bool StoreDatabase::open() {
    // opened_ is set before openFile runs, so an open that failed is not tried again this run.
    if (opened_) {
        return false;
    }
    opened_ = true;
    openFile();
    return true;
}

void StoreDatabase::openFile() {
    if (folder_.isEmpty()) {
        // A new in-memory database skips the damage and version checks and goes straight to
        // migration.
        database_ = SqliteDatabase::openInMemory();
        if (database_) {
            migrator_.migrate(*database_);
        }
        return;
    }
    path_ = QDir(folder_).filePath(names_.fileName);
    // The folder must exist before SQLite can create the file; if it cannot be made, database_
    // stays empty and every write returns cannotOpen_.
    if (!makePrivateFolder(QDir::cleanPath(folder_))) {
        cannotOpen_ = QStringLiteral("the folder of %1 cannot be created (%2)").arg(names_.database, folder_);
        return;
    }
    std::optional<SqliteError> failure;
    database_ = SqliteDatabase::openFile(path_, &failure);
    if (!database_) {
        cannotOpen_ =
            failure ? reasonFor(*failure) : QStringLiteral("%1 cannot be opened (%2)").arg(names_.database, path_);
        // SQLite retries a file it could not create read-only and reports that retry's "no such
        // file"; the folder's refusal is the real reason.
        if (!QFileInfo::exists(path_) &&
            ::faccessat(AT_FDCWD, QFile::encodeName(folder_).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
            // errno is the value faccessat just set, such as the reason a folder cannot be written
            // into.
            cannotOpen_ = QStringLiteral("%1 cannot be created: %2 (%3)")
                              .arg(names_.database, systemReason(errno), QDir::cleanPath(folder_));
        }
        return;
    }
    // Reading or migrating a damaged file could make it worse; a newer version's
    // file may hold what this version would undo. Neither is touched.
    try {
        // A true result counts as damage: the refusal blocks writes and reads, and the file is not
        // migrated.
        if (database_->quickCheck()) {
            unreadable(QStringLiteral("%1 is damaged (%2)").arg(names_.database, path_));
            return;
        }
        // Migration steps in the file that this migrator does not know mark a newer version. Reads
        // stay allowed, writes are refused, and migrate is not run.
        if (!migrator_.unknownSteps(*database_).isEmpty()) {
            newerVersion_ = true;
            refusal_ = QStringLiteral("%1 was written by a newer version of Vellomar and is read-only (%2)")
                           .arg(names_.database, path_);
            return;
        }
    } catch (const SqliteError& error) {
        unreadable(reasonFor(error));
        return;
    }
    migrator_.migrate(*database_);
}

QString StoreDatabase::notice() const {
    // cannotOpen_ comes first. A damage or read refusal gets the couldNotBeRead prefix, while a
    // newer-version refusal shows its own whole sentence instead of the reason.
    if (cannotOpen_) {
        return names_.couldNotBeRead + *cannotOpen_ + QStringLiteral(". Nothing was changed.");
    }
    if (refusal_ && !newerVersion_) {
        return names_.couldNotBeRead + *refusal_ + QStringLiteral(". Nothing was changed.");
    }
    return newerVersion_ ? names_.newerVersion : QString();
}

QString StoreDatabase::reasonFor(const SqliteError& error) const {
    const QString& database = names_.database;
    const QString where = path_.isEmpty() ? QStringLiteral("in memory") : path_;
    switch (error.kind()) {
    case SqliteError::Kind::readOnly:
        return QStringLiteral("%1 is read-only (%2)").arg(database, where);
    case SqliteError::Kind::damaged:
        return QStringLiteral("%1 is damaged (%2)").arg(database, where);
    case SqliteError::Kind::diskFull:
        return QStringLiteral("the disk is full (%1)").arg(where);
    case SqliteError::Kind::cannotOpen:
        // When the open failure carries a system errno, its text is added after a colon.
        if (error.systemErrno() != 0) {
            return QStringLiteral("%1 cannot be opened: %2 (%3)")
                .arg(database, systemReason(error.systemErrno()), where);
        }
        return QStringLiteral("%1 cannot be opened (%2)").arg(database, where);
    case SqliteError::Kind::inUse:
        return QStringLiteral("%1 is in use by another program (%2)").arg(database, where);
    case SqliteError::Kind::diskError:
        return QStringLiteral("%1 could not be read or written (%2)").arg(database, where);
    case SqliteError::Kind::undecodableRow:
        return QStringLiteral("%1 holds a row this version cannot read (%2)").arg(database, where);
    case SqliteError::Kind::other:
        break;
    }
    // Kind::other, and any kind the switch does not list, fall through to SQLite's own message in
    // quotes.
    return QStringLiteral("%1 reported \u201c%2\u201d (%3)").arg(database, error.message(), where);
}

void StoreDatabase::unreadable(const QString& reason) {
    // A newer-version refusal gives way to the first read failure, which from then on also blocks
    // reads. A refusal that is already about reading is kept, so the first reason stays.
    if (!refusal_ || newerVersion_) {
        refusal_ = reason;
        newerVersion_ = false;
    }
}

}  // namespace vellomar
