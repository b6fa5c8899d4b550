/*
 * Tests DraftsStore on real SQLite files in temporary folders. Helpers from store_test_support
 * build old or broken databases, read back columns and bytes, and cause or mend file trouble. The
 * tests cover first creation with private permissions and a schema migrated once through v1 to v4,
 * upgrading a hand-built v1 table, exact round trips, save and remove rules on ids and dates,
 * refusing the whole list when any row fails to decode, and leaving a troubled file byte-for-byte
 * as it was.
 */
#include "store_test_support.h"

#include "fakes/permission_checks.h"

#include "platform/sqlite/sqlite_migrator.h"
#include "stores/drafts_store.h"
#include "stores/store_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

// The drafts table's columns after every migration, in table order; columnsOf results are compared
// to this list as a whole, so the order matters.
const QStringList fullDraftColumns{"id",
                                   "date",
                                   "platforms",
                                   "title",
                                   "caption",
                                   "description",
                                   "tags",
                                   "videoFileName",
                                   "videoBookmark",
                                   "coverFileName",
                                   "coverBookmark",
                                   "shareToFeed",
                                   "facebookPostToFeed",
                                   "category",
                                   "youtubePrivacy",
                                   "youtubeLanguage",
                                   "youtubeTitleLanguage",
                                   "youtubeLicense",
                                   "youtubeEmbeddable",
                                   "youtubeMadeForKids",
                                   "youtubeAgeRestricted",
                                   "youtubePaidPromo",
                                   "youtubeContainsAI",
                                   "youtubeLocation",
                                   "youtubePlaylistId",
                                   "linkedinVisibility",
                                   "linkedinDisableResharing"};

// Keeps only the permission bits; if stat fails, `info` stays zeroed and the result is 0, so the
// mode comparison fails.
mode_t modeOf(const QString& path) {
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Builds a draft with only date and title set; every other field keeps Draft's defaults.
Draft draftAt(const QString& date, const QString& title) {
    Draft draft;
    draft.date = utc(date);
    draft.title = title;
    return draft;
}

class DraftsStoreTest : public ::testing::Test {
protected:
    // Where the data folder lies under a home of `dir` while the tests run in test mode.
    QString folder() const { return dir.filePath(QStringLiteral(".qttest/share/Vellomar")); }
    // The database file the store keeps inside folder().
    QString file() const { return folder() + QStringLiteral("/drafts.sqlite"); }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(DraftsStoreTest, FirstLaunchCreatesPrivateFilesAndTheFullSchemaOnce) {
    // HOME is pointed at the temporary dir only long enough to compute defaultFolder, and restored
    // before the ASSERT, which would otherwise return early and leave HOME changed.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    const QString defaultFolder = StoreDatabase::defaultFolder();
    qputenv("HOME", oldHome);
    ASSERT_EQ(defaultFolder, folder());

    {
        DraftsStore store(defaultFolder);
        EXPECT_TRUE(store.isOnFile());
        EXPECT_TRUE(store.drafts().isEmpty());
    }
    // The folder is created as 0700 and the file as 0600.
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(columnsOf(file(), QStringLiteral("drafts")), fullDraftColumns);

    DraftsStore reopened(folder());
    EXPECT_TRUE(reopened.isOnFile());
    // Reopening must not run a migration again: the applied list still holds each of v1 to v4
    // exactly once.
    auto database = SqliteDatabase::openFile(file());
    EXPECT_EQ(SqliteMigrator::appliedMigrations(*database), (QStringList{"v1", "v2", "v3", "v4"}));
}

TEST_F(DraftsStoreTest, RowsFromTheFirstSchemaGainTheLaterDefaults) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Hand-builds a database at migration v1, with the early drafts table and one row stored as
    // text dates with milliseconds, so opening the store must apply the later migrations to
    // existing data.
    executeOnFile(
        file(),
        {
            "CREATE TABLE schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)",
            "INSERT INTO schema_migrations VALUES ('v1')",
            "CREATE TABLE drafts (id INTEGER PRIMARY KEY AUTOINCREMENT, date DATETIME NOT NULL, "
            "platforms TEXT NOT NULL DEFAULT '[]', title TEXT NOT NULL DEFAULT '', caption TEXT NOT NULL DEFAULT '', "
            "description TEXT NOT NULL DEFAULT '', tags TEXT NOT NULL DEFAULT '', videoFileName TEXT, videoBookmark "
            "BLOB, "
            "coverFileName TEXT, coverBookmark BLOB)",
            "INSERT INTO drafts (date, platforms, title) VALUES ('2023-03-04 05:06:07.089', '[\"youtube\"]', 'old')",
        });

    // Opening runs the pending migrations; the new columns take their table defaults, which must
    // equal Draft's own defaults for the comparison with `expected` to hold.
    DraftsStore store(folder());
    EXPECT_EQ(columnsOf(file(), QStringLiteral("drafts")), fullDraftColumns);
    ASSERT_EQ(store.drafts().size(), 1);
    Draft expected;  // the record's defaults are the table's defaults
    expected.id = 1;
    expected.date = utc(QStringLiteral("2023-03-04T05:06:07.089"));
    expected.platforms = QStringList{"youtube"};
    expected.title = QStringLiteral("old");
    EXPECT_EQ(store.drafts().first(), expected);
}

TEST_F(DraftsStoreTest, SavedDraftsReadBackWholeNewestFirst) {
    DraftsStore store(folder());
    // The title holds quotes and SQL text, and the bookmark holds a NUL and 0xff byte, so both
    // must survive as bound values rather than being cut short or interpreted.
    Draft full =
        draftAt(QStringLiteral("2024-06-01T12:00:00.250"), QStringLiteral("It's \"quoted\"'); DROP TABLE drafts; --"));
    full.platforms = QStringList{"youtube", "facebook"};
    full.caption = QStringLiteral("Caption ✓");
    full.videoFileName = QStringLiteral("clip.mp4");
    full.videoBookmark = QByteArray("\x00\x01\xff", 3);
    full.coverFileName = QStringLiteral("cover.png");
    full.coverBookmark = QByteArray();  // an empty bookmark is not a missing one
    full.shareToFeed = false;
    full.youtubeLicense = QStringLiteral("creativeCommon");
    full.youtubeContainsAI = true;
    full.linkedinVisibility = QStringLiteral("CONNECTIONS");
    full.linkedinDisableResharing = true;

    const Draft bare = draftAt(QStringLiteral("2024-05-01T00:00:00"), QString());
    // `bare` is saved first with an older date; `full` is both newer and saved later, so it is
    // expected at index 0 in the reopened list.
    const std::optional<qint64> bareId = store.save(bare);
    const std::optional<qint64> fullId = store.save(full);
    ASSERT_TRUE(bareId && fullId);
    EXPECT_NE(*bareId, *fullId);

    DraftsStore reopened(folder());
    ASSERT_EQ(reopened.drafts().size(), 2);
    full.id = fullId;
    EXPECT_EQ(reopened.drafts()[0], full);
    const Draft& readBare = reopened.drafts()[1];
    EXPECT_EQ(readBare.platforms, QStringList());
    // Unset optional fields come back as missing, not as empty values.
    EXPECT_FALSE(readBare.videoFileName || readBare.videoBookmark || readBare.coverFileName || readBare.coverBookmark);
}

TEST_F(DraftsStoreTest, SaveUpdatesByIdAndNeverResurrectsADeletedDraft) {
    DraftsStore store(folder());
    QSignalSpy changes(&store, &DraftsStore::draftsChanged);
    const Draft draft = draftAt(QStringLiteral("2024-01-01T00:00:00"), QStringLiteral("a"));
    // Saving a draft without an id inserts a new row each time, so the same draft saved twice gets
    // two ids.
    const qint64 first = store.save(draft).value();
    const qint64 second = store.save(draft).value();
    EXPECT_NE(first, second);

    Draft edited = draft;
    edited.id = first;
    edited.title = QStringLiteral("edited");
    edited.videoFileName = std::nullopt;
    // With an id, save updates that row and returns the same id.
    EXPECT_EQ(store.save(edited), first);
    EXPECT_EQ(store.drafts().size(), 2);

    // remove returns a failure reason, so nullopt means success.
    EXPECT_EQ(store.remove(second), std::nullopt);
    Draft ghost = draft;
    ghost.id = second;
    // Saving with the id of a removed row fails and inserts nothing.
    EXPECT_EQ(store.save(ghost), std::nullopt);
    ASSERT_EQ(store.drafts().size(), 1);
    EXPECT_EQ(store.drafts().first().title, QStringLiteral("edited"));

    Draft undated = draft;
    undated.date = QDateTime();  // would leave a row no read could decode
    EXPECT_EQ(store.save(undated), std::nullopt);
    EXPECT_EQ(store.drafts().size(), 1);

    // AUTOINCREMENT: the id of the deleted newest row is never given again.
    EXPECT_GT(store.save(draft).value(), second);

    // Removing an unknown id still reports success and emits draftsChanged exactly once.
    const qsizetype before = changes.count();
    EXPECT_EQ(store.remove(9999), std::nullopt);
    EXPECT_EQ(changes.count(), before + 1);
    EXPECT_EQ(store.drafts().size(), 2);
}

TEST_F(DraftsStoreTest, OneUndecodableRowEmptiesTheList) {
    // Each statement inserts a row that cannot be decoded: non-JSON platforms, a platforms array
    // holding a number, an unparsable date, and a non-boolean shareToFeed.
    const QStringList badRows{
        "INSERT INTO drafts (date, platforms) VALUES ('2024-01-01 00:00:00.000', 'not json')",
        "INSERT INTO drafts (date, platforms) VALUES ('2024-01-01 00:00:00.000', '[1]')",
        "INSERT INTO drafts (date) VALUES ('yesterday')",
        "INSERT INTO drafts (date, shareToFeed) VALUES ('2024-01-01 00:00:00.000', 'yes')",
    };
    for (const QString& badRow : badRows) {
        SCOPED_TRACE(badRow.toStdString());
        // A fresh folder per row, so each bad row is tested on its own next to one good draft.
        QTemporaryDir scratch;
        {
            DraftsStore store(scratch.path());
            EXPECT_TRUE(store.save(draftAt(QStringLiteral("2024-02-01T00:00:00"), QStringLiteral("good"))));
        }
        executeOnFile(scratch.filePath(QStringLiteral("drafts.sqlite")), {badRow});
        DraftsStore store(scratch.path());
        // One bad row empties the whole list; the good draft saved beforehand is not shown on its
        // own.
        EXPECT_TRUE(store.drafts().isEmpty());
    }
}

TEST_F(DraftsStoreTest, AFileThatCannotBeWrittenOrTrustedSaysSoAndIsLeftAsItWas) {
    const QList<TroubleCase> cases = troubleCases(
        QStringLiteral("the drafts database"), QStringLiteral("The saved drafts"),
        QStringLiteral("The saved drafts were written by a newer version of Vellomar, so they are shown read-only."),
        file());
    // For each trouble case the folder is reset and seeded with one draft, the trouble is caused,
    // and the file's bytes are recorded. The store must then report the case's notice, list
    // c.listed drafts, and refuse both save and remove with c.reason without changing the list.
    for (const TroubleCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        {
            DraftsStore seed(folder());
            ASSERT_TRUE(seed.save(draftAt(QStringLiteral("2024-01-01T00:00:00"), QStringLiteral("kept"))));
        }
        cause(c.trouble, file(), QStringLiteral("drafts"));
        const QByteArray before = bytesOf(file());
        {
            const PermissionChecks asAUser;
            DraftsStore store(folder());
            EXPECT_EQ(store.notice(), c.notice);
            EXPECT_EQ(store.drafts().size(), c.listed);

            QString failure;
            // The failure reason comes back through the out-parameter, while save itself returns
            // nullopt.
            EXPECT_EQ(store.save(draftAt(QStringLiteral("2024-02-01T00:00:00"), QStringLiteral("new")), &failure),
                      std::nullopt);
            EXPECT_EQ(failure, c.reason);
            EXPECT_EQ(store.remove(1), c.reason);
            EXPECT_EQ(store.drafts().size(), c.listed);
        }
        // After the trouble is mended, the file is byte-identical to before, and no rollback
        // journal was left behind.
        mend(file());
        EXPECT_EQ(bytesOf(file()), before);
        EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral("-journal")));
    }
}
