/*
 * Checks the SQLite layer: the migrator runs its registered steps in order and records each one it
 * applies, and database writes bind their values and roll back as a whole. countingMigrator builds
 * three steps that log their names into a shared list, so a test can see which steps ran on each
 * launch; its second step can be made to fail after it has already changed the table. The first
 * test opens one file twice, as two launches would.
 */
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_identifier.h"
#include "platform/sqlite/sqlite_migrator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

// The steps hold runs by reference, so the list must outlive every migrate call on the returned
// migrator.
SqliteMigrator countingMigrator(QStringList& runs, bool failSecond) {
    SqliteMigrator migrator;
    migrator.registerMigration(QStringLiteral("v1"), [&runs](SqliteConnection& connection) {
        runs.append(QStringLiteral("v1"));
        connection.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT)"));
    });
    migrator.registerMigration(QStringLiteral("v2"), [&runs, failSecond](SqliteConnection& connection) {
        runs.append(QStringLiteral("v2"));
        connection.execute(QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT"));
        if (failSecond) {
            // Fails after column b was added, so finding only id and a afterwards shows that the
            // step's partial change was undone with it.
            connection.execute(QStringLiteral("ALTER TABLE missing ADD COLUMN c TEXT"));
        }
    });
    migrator.registerMigration(QStringLiteral("v3"), [&runs](SqliteConnection& connection) {
        runs.append(QStringLiteral("v3"));
        connection.execute(QStringLiteral("ALTER TABLE t ADD COLUMN d TEXT"));
    });
    return migrator;
}

}  // namespace

TEST(SqliteMigrator, FailedStepRollsBackWithItsRecordAndResumesNextLaunch) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    QStringList runs;
    {
        auto database = SqliteDatabase::openFile(path);
        EXPECT_FALSE(countingMigrator(runs, true).migrate(*database));
        EXPECT_EQ(SqliteMigrator::appliedMigrations(*database), QStringList{"v1"});
        EXPECT_EQ(database->withConnection([](SqliteConnection& c) { return c.columnNames(QStringLiteral("t")); }),
                  (QStringList{"id", "a"}));
    }
    EXPECT_EQ(runs, (QStringList{"v1", "v2"}));

    runs.clear();
    auto database = SqliteDatabase::openFile(path);
    EXPECT_TRUE(countingMigrator(runs, false).migrate(*database));
    // The second migrate finds all three steps recorded and runs nothing, so runs stays at v2, v3.
    EXPECT_TRUE(countingMigrator(runs, false).migrate(*database));
    EXPECT_EQ(runs, (QStringList{"v2", "v3"}));
    EXPECT_EQ(SqliteMigrator::appliedMigrations(*database), (QStringList{"v1", "v2", "v3"}));
}

TEST(SqliteDatabase, ValuesAreBoundAndAFailedWriteLeavesNothing) {
    auto database = SqliteDatabase::openInMemory();
    ASSERT_TRUE(database);
    // Read back unchanged, this SQL-shaped text shows it was bound as a value and not joined into
    // the statement.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    database->write([&](SqliteConnection& c) {
        c.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b BLOB)"));
        SqliteStatement insert = c.prepare(QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"));
        insert.bindAll({hostile, QByteArray()});
        insert.run();
    });
    // The DELETE succeeds before the INSERT fails; finding the row still there afterwards shows
    // the whole write was undone.
    EXPECT_THROW(database->write([](SqliteConnection& c) {
        c.execute(QStringLiteral("DELETE FROM t"));
        c.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
    }),
                 SqliteError);
    const auto row = database->read([](SqliteConnection& c) {
        SqliteStatement select = c.prepare(QStringLiteral("SELECT a, b FROM t"));
        EXPECT_TRUE(select.step());
        return std::pair(select.value(0), select.value(1));
    });
    EXPECT_EQ(row.first, SqlValue(hostile));
    EXPECT_EQ(row.second, SqlValue(QByteArray()));  // empty, not NULL
    EXPECT_THROW(sqlIdentifier(QStringLiteral("a\"b")), SqliteError);
}
