/*
 * Tests Preferences, a store of typed values kept in an INI file. Values keep their types when the
 * file is reopened, and a read as another type gives nullopt. Each write or removal emits
 * valueChanged. A file or folder that cannot be written is reported through saveProblem and
 * saveProblemFound, while changes stay in memory.
 */
#include "fakes/permission_checks.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

TEST(Preferences, ValuesSurviveTheFileWithTheirTypes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        Preferences preferences(path);
        preferences.setBool(QStringLiteral("flag"), false);
        // Empty, one-element and two-element lists must come back as they were. "b,c" must stay
        // one element rather than split at the comma.
        preferences.setStringList(QStringLiteral("empty"), {});
        preferences.setStringList(QStringLiteral("one"), {QStringLiteral("a")});
        preferences.setStringList(QStringLiteral("two"), {QStringLiteral("a"), QStringLiteral("b,c")});
        preferences.setString(QStringLiteral("text"), QStringLiteral("hello"));
        // The bytes hold a NUL and 0xff, so the stored form must keep arbitrary binary data.
        preferences.setData(QStringLiteral("bytes"), QByteArray("\x00\xff", 2));
        preferences.setDate(QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(1700000000));
        preferences.setDouble(QStringLiteral("number"), 2.5);
        // Written out before the scope ends, so the reopened instance reads them from the file.
        preferences.sync();
    }
    Preferences reopened(path);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("flag")), false);
    EXPECT_EQ(reopened.stringListValue(QStringLiteral("empty")), QStringList());
    EXPECT_EQ(reopened.stringListValue(QStringLiteral("one")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(reopened.stringListValue(QStringLiteral("two")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b,c")}));
    EXPECT_EQ(reopened.stringValue(QStringLiteral("text")), QStringLiteral("hello"));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("bytes")), QByteArray("\x00\xff", 2));
    EXPECT_EQ(reopened.dateValue(QStringLiteral("when")), QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("number")), 2.5);
}

TEST(Preferences, WrongTypeReadsAsAbsent) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    preferences.setString(QStringLiteral("text"), QStringLiteral("hello"));
    preferences.setStringList(QStringLiteral("list"), {QStringLiteral("x")});
    // A stored string read as bool gives nullopt rather than a converted value.
    EXPECT_EQ(preferences.boolValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(preferences.stringListValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(preferences.dataValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(preferences.dateValue(QStringLiteral("missing")), std::nullopt);
}

TEST(Preferences, EveryWriteIsAnnounced) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    QSignalSpy spy(&preferences, &Preferences::valueChanged);
    preferences.setBool(QStringLiteral("a"), true);
    // Removal is announced too, so the two calls give two signals.
    preferences.remove(QStringLiteral("a"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("a"));
}

// A file or folder that may not be written is said once: as the preferences are
// built when it is so already, else at the first write that fails. Every change
// still holds for the run, and the file keeps what it had.
TEST(Preferences, ChangesThatCannotBeSavedAreSaidOnceAndKeptForTheRun) {
    enum class Lock { none, fileAtStart, folderAtStart, bothAfterStart };
    struct Case {
        const char* name;
        Lock lock;
        bool folderNamed;  // else the file
        // Expected saveProblemFound emissions after construction. It is 1 only when locked after
        // the start, because otherwise the problem is already known when the store is built.
        int foundLater;
    };
    const Case cases[] = {
        {"writable", Lock::none, false, 0},
        {"read-only file", Lock::fileAtStart, false, 0},
        {"read-only folder", Lock::folderAtStart, true, 0},
        {"made read-only after the start", Lock::bothAfterStart, false, 1},
    };
    // Owner may list and enter the folder but not create or replace files in it.
    constexpr QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    constexpr QFile::Permissions writable = readOnly | QFile::WriteOwner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Vellomar"));
        const QString path = QDir(folder).filePath(QStringLiteral("Vellomar.ini"));
        ASSERT_TRUE(QDir().mkdir(folder));
        {
            Preferences seed(path);
            // Writes the file first so 'before' holds its real bytes.
            seed.setBool(QStringLiteral("platformVisible_tiktok"), false);
        }
        const auto bytes = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        const auto lock = [&] {
            QFile::setPermissions(path, QFile::ReadOwner);
            QFile::setPermissions(folder, readOnly);
        };
        if (c.lock == Lock::fileAtStart) QFile::setPermissions(path, QFile::ReadOwner);
        if (c.lock == Lock::folderAtStart) QFile::setPermissions(folder, readOnly);
        {
            const vellomar::testing::PermissionChecks asAUser;
            Preferences preferences(path);
            const QString named = c.folderNamed ? folder : path;
            const QString told = c.lock == Lock::none
                                     ? QString()
                                     : QStringLiteral(
                                           "Preferences cannot be saved: %1 is read-only; changes last "
                                           "until Vellomar quits.")
                                           .arg(named);
            // When locked only after the start, nothing is wrong at construction, so no problem is
            // reported yet.
            EXPECT_EQ(preferences.saveProblem(), c.lock == Lock::bothAfterStart ? QString() : told);
            if (c.lock == Lock::bothAfterStart) lock();
            QSignalSpy found(&preferences, &Preferences::saveProblemFound);
            preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
            preferences.setString(QStringLiteral("platformOrder"), QStringLiteral("youtube"));
            // Two failing writes still give at most one signal.
            EXPECT_EQ(found.count(), c.foundLater);
            EXPECT_EQ(preferences.saveProblem(), told);
            // The change holds in memory even though it could not be saved.
            EXPECT_EQ(preferences.boolValue(QStringLiteral("platformVisible_tiktok")), true);
        }
        // The file stays byte-for-byte the same exactly when something was locked. In the writable
        // case the new values were saved.
        EXPECT_EQ(bytes() == before, c.lock != Lock::none);
        // Write permission is restored so the temporary folder can be removed.
        QFile::setPermissions(folder, writable);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}
