#pragma once

#include "platform/sqlite/sqlite_database.h"
#include "stores/reel_link_resolver.h"
#include "stores/upload_event.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <semaphore>

namespace vellomar::testing {

// Runs fixed SQL on a database file, the way an older version or a damaged file would leave it.
inline void executeOnFile(const QString& path, const QStringList& statements) {
    std::shared_ptr<SqliteDatabase> database = SqliteDatabase::openFile(path);
    ASSERT_TRUE(database);
    database->withConnection([&](SqliteConnection& connection) {
        for (const QString& sql : statements) {
            connection.execute(sql);
        }
    });
}

// The bytes of a file, to show that nothing was written into it.
inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What can be wrong with a store's file, or the folder it lies in.
enum class FileTrouble { readOnlyFolder, unreadableFile, damagedFile, notADatabase, newerVersion };

// Puts `trouble` on a store's existing file. A damaged file has the first page
// of `table` broken, so SQLite's check fails and so does every read of it; a
// newer version's file records a migration this version does not know.
inline void cause(FileTrouble trouble, const QString& file, const QString& table) {
    const QString folder = QFileInfo(file).absolutePath();
    switch (trouble) {
    case FileTrouble::readOnlyFolder:
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        break;
    case FileTrouble::unreadableFile:
        QFile::setPermissions(file, {});
        break;
    case FileTrouble::damagedFile: {
        qint64 root = 0;
        qint64 pageSize = 0;
        {
            std::shared_ptr<SqliteDatabase> database = SqliteDatabase::openFile(file);
            ASSERT_TRUE(database);
            database->withConnection([&](SqliteConnection& connection) {
                SqliteStatement page =
                    connection.prepare(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"));
                page.bind(1, table);
                ASSERT_TRUE(page.step());
                root = page.value(0).integer().value_or(0);
                SqliteStatement size = connection.prepare(QStringLiteral("PRAGMA page_size"));
                ASSERT_TRUE(size.step());
                pageSize = size.value(0).integer().value_or(0);
            });
        }
        ASSERT_GT(root, 1);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        ASSERT_TRUE(out.seek((root - 1) * pageSize));
        out.write(QByteArray(8, '\xff'));  // no b-tree page starts like that
        break;
    }
    case FileTrouble::notADatabase: {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("this is not a database, just text that happens to be here\n");
        break;
    }
    case FileTrouble::newerVersion:
        executeOnFile(file, {QStringLiteral("INSERT INTO schema_migrations VALUES ('v99')")});
        break;
    }
}

// What a store says about each trouble on its one-row file: the reason a write
// gives, the panel's notice, and how many rows it still lists.
struct TroubleCase {
    FileTrouble trouble;
    const char* name;
    QString reason;
    QString notice;
    qsizetype listed;
};

// `database` is how the reasons name the file ("the drafts database"), `contents`
// how the notices name what it holds ("The saved drafts"), `newerNotice` the
// notice for a newer version's file.
inline QList<TroubleCase> troubleCases(const QString& database, const QString& contents, const QString& newerNotice,
                                       const QString& file) {
    const auto reason = [&](const char* what) {
        return QStringLiteral("%1 %2 (%3)").arg(database, QLatin1String(what), file);
    };
    const auto unreadable = [&](const QString& why) {
        return QStringLiteral("%1 could not be read: %2. Nothing was changed.").arg(contents, why);
    };
    const QString denied = reason("cannot be opened: permission denied");
    const QString damaged = reason("is damaged");
    return {
        {FileTrouble::readOnlyFolder, "read-only folder", reason("is read-only"), QString(), 1},
        {FileTrouble::unreadableFile, "unreadable file", denied, unreadable(denied), 0},
        {FileTrouble::damagedFile, "damaged file", damaged, unreadable(damaged), 0},
        {FileTrouble::notADatabase, "not a database", damaged, unreadable(damaged), 0},
        {FileTrouble::newerVersion, "newer version",
         reason("was written by a newer version of Vellomar and is read-only"), newerNotice, 1},
    };
}

// Undoes the permissions `cause` took away, so the folder can be cleaned up.
inline void mend(const QString& file) {
    QFile::setPermissions(QFileInfo(file).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

inline QStringList columnsOf(const QString& path, const QString& table) {
    std::shared_ptr<SqliteDatabase> database = SqliteDatabase::openFile(path);
    return database->withConnection([&](SqliteConnection& connection) { return connection.columnNames(table); });
}

inline QDateTime utc(const QString& text) {
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    date.setTimeSpec(Qt::UTC);
    return date;
}

inline UploadEvent event(const QStringList& platforms,
                         const QDateTime& date = utc(QStringLiteral("2024-05-06T10:00:00"))) {
    UploadEvent e;
    e.date = date;
    e.platforms = platforms;
    return e;
}

// Stands in for the Facebook post-link helpers: reel links contain the marker,
// "/videos/" links name their last path component, and look-ups answer from a table.
class FakeReelLinks : public ReelLinkResolver {
public:
    static inline const QString marker = QStringLiteral("facebook.com/reel/");

    bool isReelLink(const QString& storedLink) const override { return storedLink.contains(marker); }

    std::optional<QString> storedObjectId(const QString& storedLink) const override {
        if (!storedLink.contains(QStringLiteral("/videos/"))) {
            return std::nullopt;
        }
        const QStringList parts = storedLink.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.last());
    }

    std::optional<QString> fetchReelLink(const QString& objectId, const QString& pageToken,
                                         const std::optional<QString>& pageId) override {
        if (gated) {
            gate.acquire();
        }
        std::lock_guard lock(mutex);
        lookups.append(objectId);
        tokens.append(pageToken);
        pageIds.append(pageId.value_or(QStringLiteral("<none>")));
        return answers.contains(objectId) ? std::optional<QString>(answers.value(objectId)) : std::nullopt;
    }

    QStringList lookupsSoFar() {
        std::lock_guard lock(mutex);
        return lookups;
    }

    QMap<QString, QString> answers;
    bool gated = false;
    std::counting_semaphore<16> gate{0};
    std::mutex mutex;
    QStringList lookups;
    QStringList tokens;
    QStringList pageIds;
};

}  // namespace vellomar::testing
