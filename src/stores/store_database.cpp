#include "stores/store_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>

namespace vellomar::StoreDatabase {
namespace {

// Like mkpath, but every folder it creates is private to the user.
bool makePrivateFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        return true;
    }
    if (info.exists() || info.isSymLink()) {
        return false;
    }
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makePrivateFolder(parent)) {
        return false;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
        return true;
    }
    return errno == EEXIST && QFileInfo(path).isDir();
}

}  // namespace

QString defaultFolder() {
    const QString dataLocation = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataLocation.isEmpty()) {
        return QString();
    }
    return QDir(dataLocation).filePath(QStringLiteral("Vellomar"));
}

Opened open(const QString& folder, const QString& fileName, const SqliteMigrator& migrator) {
    Opened opened;
    if (!folder.isEmpty() && makePrivateFolder(QDir::cleanPath(folder))) {
        opened.database = SqliteDatabase::openFile(QDir(folder).filePath(fileName));
        opened.onFile = opened.database != nullptr;
    }
    if (!opened.database) {
        opened.database = SqliteDatabase::openInMemory();
    }
    if (opened.database) {
        migrator.migrate(*opened.database);
    }
    return opened;
}

}  // namespace vellomar::StoreDatabase
