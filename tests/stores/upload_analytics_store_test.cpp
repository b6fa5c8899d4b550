/*
 * Tests UploadAnalyticsStore, the SQLite-backed upload history. The tests cover upgrading older
 * files, recording and clearing events, reporting on files it cannot write or trust, carrying
 * unwritten batches into the next write, a one-time import of a legacy JSON list kept in
 * preferences, and the background repair of old Facebook video links. The fixture gives each store
 * a temporary folder, a preferences file, an in-memory keychain and a shared FakeReelLinks whose
 * answers the tests set and whose look-ups they read. Each open() builds a new store over the same
 * folder, so a second open() reads the file back as a new launch would. Repair tests wait on
 * repairFinished, because a run's result arrives through the event loop.
 */
#include "store_test_support.h"

#include "fakes/permission_checks.h"

#include "platform/secrets/memory_secret_store.h"
#include "stores/legacy_history_import.h"
#include "stores/upload_analytics_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

// Every column of upload_events after all migrations, in table order; the upgraded first-schema
// file must match it exactly, so its instagramCrosspostedToFacebook column is gone.
const QStringList fullEventColumns{"id",
                                   "date",
                                   "platforms",
                                   "hasCoverPhoto",
                                   "hasYouTubeDescription",
                                   "tagCount",
                                   "tagsMode",
                                   "instagramSharedToFeed",
                                   "hasCaption",
                                   "videoTitle",
                                   "youtubeURL",
                                   "instagramURL",
                                   "failedPlatforms",
                                   "cancelledPlatforms",
                                   "facebookURL",
                                   "tiktokAllowComment",
                                   "tiktokAllowDuet",
                                   "tiktokAllowStitch",
                                   "facebookPostedToFeed",
                                   "youtubePrivacy",
                                   "titleLength",
                                   "captionLength",
                                   "descriptionLength",
                                   "instagramError",
                                   "youtubeError",
                                   "linkedinURL",
                                   "facebookError",
                                   "linkedinError",
                                   "linkedinVisibility",
                                   "linkedinDisableResharing"};

class UploadAnalyticsStoreTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("upload_analytics.sqlite")); }

    // Every store built here shares the fixture's preferences, keychain and links, so saved
    // tokens, legacy entries and answers carry from one open to the next.
    std::unique_ptr<UploadAnalyticsStore> open(const QString& folder) {
        return std::make_unique<UploadAnalyticsStore>(
            UploadAnalyticsStore::Dependencies{folder, &preferences, &keychain, links, {}});
    }
    std::unique_ptr<UploadAnalyticsStore> open() { return open(dir.path()); }

    // Puts the legacy history under the preference key the import reads; legacyEntryRemains then
    // tells whether the store removed that entry.
    void storeLegacy(const QJsonArray& events) {
        preferences.setData(LegacyHistoryImport::preferenceKey, QJsonDocument(events).toJson());
    }
    bool legacyEntryRemains() const { return preferences.contains(LegacyHistoryImport::preferenceKey); }

    QTemporaryDir dir;
    QTemporaryDir preferencesDir;
    // Members are built in declaration order, so preferencesDir and secrets exist before
    // preferences and keychain use them.
    Preferences preferences{preferencesDir.filePath(QStringLiteral("prefs.ini"))};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    KeychainManager keychain{secrets};
    std::shared_ptr<FakeReelLinks> links = std::make_shared<FakeReelLinks>();
};

}  // namespace

TEST_F(UploadAnalyticsStoreTest, RowsFromTheFirstSchemaGainTheLaterColumnsAndFallbacks) {
    // Builds a file as the first schema left it: only v1 recorded, none of the later columns, and
    // failedPlatforms holding text that is not a JSON list.
    executeOnFile(
        file(), {
                    "CREATE TABLE schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)",
                    "INSERT INTO schema_migrations VALUES ('v1')",
                    "CREATE TABLE upload_events (id INTEGER PRIMARY KEY AUTOINCREMENT, date DATETIME NOT NULL, "
                    "platforms TEXT NOT NULL DEFAULT '[]', hasCoverPhoto BOOLEAN NOT NULL DEFAULT 0, "
                    "hasYouTubeDescription BOOLEAN NOT NULL DEFAULT 0, tagCount INTEGER NOT NULL DEFAULT 0, "
                    "tagsMode TEXT NOT NULL DEFAULT 'none', instagramSharedToFeed BOOLEAN NOT NULL DEFAULT 0, "
                    "instagramCrosspostedToFacebook BOOLEAN NOT NULL DEFAULT 0, hasCaption BOOLEAN NOT NULL DEFAULT 0, "
                    "videoTitle TEXT NOT NULL DEFAULT '', youtubeURL TEXT, instagramURL TEXT, "
                    "failedPlatforms TEXT NOT NULL DEFAULT '[]', cancelledPlatforms TEXT NOT NULL DEFAULT '[]')",
                    "INSERT INTO upload_events (date, platforms, tagCount, videoTitle, failedPlatforms) "
                    "VALUES ('2022-02-02 02:02:02.000', '[\"instagram\",\"youtube\"]', 4, 'clip', 'oops')",
                });

    auto store = open();
    // Opening ran the remaining migrations, so the old table now has exactly the later column set.
    EXPECT_EQ(columnsOf(file(), QStringLiteral("upload_events")), fullEventColumns);
    ASSERT_EQ(store->events().size(), 1);
    UploadEvent expected;  // the record's defaults are the fallbacks of the later columns
    expected.id = 1;
    expected.date = utc(QStringLiteral("2022-02-02T02:02:02"));
    expected.platforms = QStringList{"instagram", "youtube"};
    expected.tagCount = 4;
    expected.videoTitle = QStringLiteral("clip");
    EXPECT_EQ(store->events().first(), expected);  // the unreadable failed list reads as empty
}

TEST_F(UploadAnalyticsStoreTest, RecordKeepsEveryFieldAndIdsNeverRepeat) {
    auto store = open();
    QSignalSpy changes(store.get(), &UploadAnalyticsStore::eventsChanged);
    UploadEvent full = event({"facebook", "youtube", "linkedin"}, utc(QStringLiteral("2024-03-04T05:06:07.008")));
    full.id = 77;  // ignored: the database assigns ids
    full.hasCoverPhoto = full.hasYouTubeDescription = full.instagramSharedToFeed = full.hasCaption = true;
    full.tagCount = 3;
    full.tagsMode = QStringLiteral("mixed");
    full.videoTitle = QStringLiteral("Ünïcode — title");
    full.youtubeURL = QStringLiteral("https://youtu.be/x");
    full.facebookURL = QStringLiteral("https://www.facebook.com/reel/1");
    full.linkedinURL = QStringLiteral("urn:li:share:2");
    full.failedPlatforms = QStringList{"linkedin"};
    full.facebookPostedToFeed = false;
    full.linkedinVisibility = QStringLiteral("CONNECTIONS");
    full.linkedinDisableResharing = true;
    full.youtubePrivacy = QStringLiteral("unlisted");
    full.titleLength = 10;
    full.captionLength = 11;
    full.descriptionLength = 12;
    full.linkedinError = QStringLiteral("LinkedIn said no (422)");
    full.tiktokAllowDuet = false;

    // record gives nullopt when the batch was written, and a reason string when it was refused.
    EXPECT_EQ(store->record(full), std::nullopt);
    EXPECT_EQ(store->record(event({"instagram"})), std::nullopt);
    ASSERT_EQ(store->events().size(), 2);
    full.id = 1;
    EXPECT_EQ(store->events()[0], full);
    EXPECT_EQ(store->events()[1].id, 2);
    // Four platform uploads: three in the first event plus one in the second.
    EXPECT_EQ(store->statistics().totalPlatformUploads, 4);
    EXPECT_EQ(changes.count(), 2);
    // The list adds the new rows as read back, so it matches a full read of the file.
    EXPECT_EQ(store->events(), open()->events());

    EXPECT_EQ(store->deleteAll(), std::nullopt);
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_EQ(store->statistics().totalPlatformUploads, 0);
    EXPECT_EQ(store->record(event({"youtube"})), std::nullopt);
    ASSERT_EQ(store->events().size(), 1);
    // Ids are not reused after a clear: with 1 and 2 deleted, the next event gets 3.
    EXPECT_EQ(store->events().first().id, 3);
}

TEST_F(UploadAnalyticsStoreTest, AClearThatFailsStillShowsTheRowsThatRemain) {
    auto store = open();
    EXPECT_EQ(store->record(event({"youtube"})), std::nullopt);
    // A trigger that aborts every delete makes the clear fail after the store has opened.
    executeOnFile(file(),
                  {"CREATE TRIGGER keep BEFORE DELETE ON upload_events BEGIN SELECT RAISE(ABORT, 'kept'); END"});
    // A result here is the failure reason; the list must still show the row rather than go empty.
    EXPECT_TRUE(store->deleteAll());
    EXPECT_EQ(store->events().size(), 1);
}

TEST_F(UploadAnalyticsStoreTest, AFileThatCannotBeWrittenOrTrustedSaysSoAndIsLeftAsItWas) {
    const QList<TroubleCase> cases = troubleCases(
        QStringLiteral("the upload history database"), QStringLiteral("The upload history"),
        QStringLiteral("The upload history was written by a newer version of Vellomar, so it is shown read-only."),
        file());
    // Each case starts from a fresh one-row file written by a healthy store and then spoils it;
    // its bytes are taken after the damage, so the end check shows the store added nothing.
    for (const TroubleCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        EXPECT_EQ(open()->record(event({"facebook"})), std::nullopt);
        cause(c.trouble, file(), QStringLiteral("upload_events"));
        const QByteArray before = bytesOf(file());
        // A legacy entry waits in preferences; a store that cannot write or trust its file leaves
        // it for a later launch.
        storeLegacy({event({"youtube"}).toJson()});
        {
            const PermissionChecks asAUser;
            auto store = open();
            EXPECT_EQ(store->notice(), c.notice);
            EXPECT_EQ(store->events().size(), c.listed);
            EXPECT_TRUE(legacyEntryRemains());

            EXPECT_EQ(store->record(event({"linkedin"})), c.reason);
            // The refused batch is held as one unwritten event, and a clear is refused for the
            // same reason without changing the listed rows.
            EXPECT_EQ(store->unwrittenCount(), 1);
            EXPECT_EQ(store->deleteAll(), c.reason);
            EXPECT_EQ(store->events().size(), c.listed);
        }
        // Permissions come back before the byte comparison and the next case, since bytesOf reads
        // an unopenable file as empty.
        mend(file());
        EXPECT_EQ(bytesOf(file()), before);
        preferences.remove(LegacyHistoryImport::preferenceKey);
    }
}

TEST_F(UploadAnalyticsStoreTest, BatchesThatCouldNotBeWrittenGoInWithTheNextWrite) {
    EXPECT_EQ(open()->record(event({"facebook"})), std::nullopt);
    auto store = open();
    {
        const PermissionChecks asAUser;
        // The folder becomes read-only only after this store opened, so both batches are refused
        // and wait while the list still shows the one stored row.
        cause(FileTrouble::readOnlyFolder, file(), QStringLiteral("upload_events"));
        EXPECT_TRUE(store->record(event({"instagram"})));
        EXPECT_TRUE(store->record(event({"linkedin"})));
        EXPECT_EQ(store->unwrittenCount(), 2);
        EXPECT_EQ(store->events().size(), 1);
        mend(file());
    }
    // Once the folder is writable again, this record writes the two waiting batches before its
    // own, so a reopened store reads all four in recording order.
    EXPECT_EQ(store->record(event({"youtube"})), std::nullopt);
    EXPECT_EQ(store->unwrittenCount(), 0);
    QStringList order;
    const auto reopened = open();
    for (const UploadEvent& e : reopened->events()) {
        order += e.platforms;
    }
    EXPECT_EQ(order, (QStringList{"facebook", "instagram", "linkedin", "youtube"}));
    // The live list, ids included, matches a full read of the file.
    EXPECT_EQ(store->events(), reopened->events());
}

TEST_F(UploadAnalyticsStoreTest, LegacyHistoryIsImportedOnceInOneTransaction) {
    UploadEvent withId = event({"youtube"});
    withId.id = 40;
    withId.facebookURL = QStringLiteral("https://www.facebook.com/reel/9");
    UploadEvent epoch = event({"instagram"});
    epoch.date = utc(QStringLiteral("2001-01-01T00:00:00"));
    // The first legacy event keeps its id of 40; the later ones get new ids that follow it.
    storeLegacy({withId.toJson(), epoch.toJson(), event({"facebook"}).toJson()});

    {
        auto store = open();
        ASSERT_EQ(store->events().size(), 3);
        EXPECT_EQ(store->events()[0], withId);
        EXPECT_EQ(store->events()[1].id, 41);  // new ids follow, in array order
        EXPECT_EQ(store->events()[1].date, utc(QStringLiteral("2001-01-01T00:00:00")));
        EXPECT_EQ(store->events()[2].platforms, QStringList{"facebook"});
        // A complete import removes the entry, so the next launch does not import it again.
        EXPECT_FALSE(legacyEntryRemains());
    }
    // The same ids again clash with the stored rows: nothing of it is written and the entry stays.
    storeLegacy({event({"linkedin"}).toJson(), withId.toJson()});
    auto again = open();
    // Still three rows: the clash on id 40 also undoes the linkedin row written before it, since
    // the import is one transaction.
    EXPECT_EQ(again->events().size(), 3);
    EXPECT_TRUE(legacyEntryRemains());
}

TEST_F(UploadAnalyticsStoreTest, LegacyEntryStaysUnlessItReachedTheFile) {
    QJsonObject missingKey = event({"youtube"}).toJson();
    missingKey.remove(QStringLiteral("facebookPostedToFeed"));
    QJsonObject wrongKind = event({"youtube"}).toJson();
    wrongKind.insert(QStringLiteral("tagCount"), QStringLiteral("3"));
    const QByteArray notADatabase("plain text");

    struct Case {
        const char* name;
        QJsonArray legacy;
        bool databaseIsGarbage;
        qsizetype expectedEvents;
        bool entryRemains;
    };
    // Only an empty list clears the entry, as nothing is left to import; an event that cannot be
    // parsed, or a file that is not a database, keeps the entry for later.
    const Case cases[] = {
        {"empty list", QJsonArray(), false, 0, false},
        {"missing required key", QJsonArray{missingKey}, false, 0, true},
        {"value of the wrong kind", QJsonArray{wrongKind}, false, 0, true},
        {"a file that is not a database", QJsonArray{event({"youtube"}).toJson()}, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // Text written under the store's file name before the store opens, so it cannot read the
        // file as a database.
        if (c.databaseIsGarbage) {
            QFile garbage(folder.filePath(QStringLiteral("upload_analytics.sqlite")));
            ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write(notADatabase);
        }
        storeLegacy(c.legacy);
        auto store = open(folder.path());
        EXPECT_EQ(store->events().size(), c.expectedEvents);
        EXPECT_EQ(legacyEntryRemains(), c.entryRemains);
        preferences.remove(LegacyHistoryImport::preferenceKey);
    }
}

TEST_F(UploadAnalyticsStoreTest, RepairRewritesOnlyNumericVideoLinks) {
    // The title repeats the link, which makes a wrongly rewritten row stand out when rows are
    // compared.
    const auto withLink = [](const QString& link) {
        UploadEvent e = event({"facebook"});
        e.facebookURL = link;
        e.videoTitle = link;
        return e;
    };
    {
        auto seed = open();
        // Seeds one row per case: an ASCII-digit /videos/ id, a reel link, an id with a letter, an
        // id in non-ASCII digits, no link, and a digit id whose answer is its own link.
        EXPECT_EQ(seed->record(withLink(QStringLiteral("https://www.facebook.com/123/videos/123456/"))), std::nullopt);
        EXPECT_EQ(seed->record(withLink(QStringLiteral("https://www.facebook.com/reel/555"))), std::nullopt);
        EXPECT_EQ(seed->record(withLink(QStringLiteral("https://www.facebook.com/123/videos/12a4"))), std::nullopt);
        EXPECT_EQ(seed->record(withLink(QStringLiteral("https://www.facebook.com/123/videos/\u0663\u0664"))),
                  std::nullopt);  // Arabic-Indic digits
        EXPECT_EQ(seed->record(event({"facebook"})), std::nullopt);
        EXPECT_EQ(seed->record(withLink(QStringLiteral("https://www.facebook.com/123/videos/777"))), std::nullopt);
    }
    // Only 123456 and 777 have answers; 777's answer equals its stored link, so only the first row
    // changes.
    links->answers.insert(QStringLiteral("123456"), QStringLiteral("https://www.facebook.com/reel/123456"));
    links->answers.insert(QStringLiteral("777"), QStringLiteral("https://www.facebook.com/123/videos/777"));
    // The repair takes the Page token and Page id from the keychain, and links records both for
    // each look-up.
    keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    keychain.save(QStringLiteral("42"), KeychainKey::fbPageId);

    // Opening starts the repair by itself; the test only waits for it to finish.
    auto store = open();
    const QList<UploadEvent> before = store->events();
    QSignalSpy finished(store.get(), &UploadAnalyticsStore::repairFinished);
    ASSERT_TRUE(finished.wait(5000));

    // Only the two ASCII-digit ids were looked up, in row order; 12a4 and the Arabic-Indic digits
    // were skipped.
    EXPECT_EQ(links->lookupsSoFar(), (QStringList{"123456", "777"}));
    EXPECT_EQ(links->tokens, (QStringList{"page-token", "page-token"}));
    EXPECT_EQ(links->pageIds, (QStringList{"42", "42"}));
    QList<UploadEvent> expected = before;
    expected[0].facebookURL = QStringLiteral("https://www.facebook.com/reel/123456");
    EXPECT_EQ(store->events(), expected);
}

TEST_F(UploadAnalyticsStoreTest, RepairWithoutTokenOrWorkTouchesNothing) {
    {
        auto seed = open();
        UploadEvent e = event({"facebook"});
        e.facebookURL = QStringLiteral("https://www.facebook.com/1/videos/99");
        EXPECT_EQ(seed->record(e), std::nullopt);
    }
    // With no token saved, neither opening nor an explicit call starts a run, and no look-up
    // happens.
    auto withoutToken = open();
    EXPECT_FALSE(withoutToken->isRepairRunning());
    withoutToken->repairLegacyFacebookPermalinks();
    EXPECT_FALSE(withoutToken->isRepairRunning());
    EXPECT_TRUE(links->lookupsSoFar().isEmpty());

    keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    auto nothingFound = open();
    QSignalSpy changes(nothingFound.get(), &UploadAnalyticsStore::eventsChanged);
    QSignalSpy finished(nothingFound.get(), &UploadAnalyticsStore::repairFinished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(links->pageIds, QStringList{"<none>"});
    EXPECT_EQ(changes.count(), 0);
}

// The history asks for a repair each time it comes on screen; only a state of
// the list that no run has started on gets one.
TEST_F(UploadAnalyticsStoreTest, RepairsOnceForEachStateOfTheList) {
    auto store = open();
    // A legacy link no look-up can rewrite: every run looks it up and changes nothing.
    UploadEvent legacy = event({"facebook"});
    legacy.facebookURL = QStringLiteral("https://www.facebook.com/1/videos/99");
    ASSERT_EQ(store->record(legacy), std::nullopt);
    // Asks for a repair, waits only if one started, and returns the running total of look-ups;
    // each run looks up the one legacy row, so every run adds exactly one.
    const auto look = [&] {
        QSignalSpy finished(store.get(), &UploadAnalyticsStore::repairFinished);
        store->repairLegacyFacebookPermalinks();
        if (store->isRepairRunning()) {
            EXPECT_TRUE(finished.wait(5000));
        }
        return links->lookupsSoFar().size();
    };

    // Without a Page token nothing starts, and the next look tries again.
    EXPECT_EQ(look(), 0);
    keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    // The token lets the first run start; further looks at the same list start none.
    EXPECT_EQ(look(), 1);
    EXPECT_EQ(look(), 1);
    EXPECT_EQ(look(), 1);
    ASSERT_EQ(store->record(event({"youtube"})), std::nullopt);
    // A recorded batch is a new state of the list, so the next look starts one more run.
    EXPECT_EQ(look(), 2);
    EXPECT_EQ(look(), 2);

    // A state that came while a run was busy is not covered by it: the next look takes it.
    links->gated = true;
    ASSERT_EQ(store->record(event({"linkedin"})), std::nullopt);
    QSignalSpy finished(store.get(), &UploadAnalyticsStore::repairFinished);
    store->repairLegacyFacebookPermalinks();
    ASSERT_TRUE(store->isRepairRunning());
    ASSERT_EQ(store->record(event({"youtube"})), std::nullopt);
    // This request comes while the run is busy and starts nothing, so the state just recorded is
    // not covered by any run yet.
    store->repairLegacyFacebookPermalinks();
    links->gate.release();
    ASSERT_TRUE(finished.wait(5000));
    links->gated = false;
    // Three in total: the gated run made one look-up and the request made while it was busy made
    // none.
    EXPECT_EQ(links->lookupsSoFar().size(), 3);
    // The next look starts a run for the state recorded during the busy one.
    EXPECT_EQ(look(), 4);
}

TEST_F(UploadAnalyticsStoreTest, ALateRepairNeverHidesANewerList) {
    struct Case {
        const char* name;
        std::function<void(UploadAnalyticsStore&)> meanwhile;
        qsizetype expectedEvents;
    };
    // Between a run's write and the delivery of its result, either a new batch is recorded or the
    // history is cleared; the late result must not bring back the older list.
    const Case cases[] = {
        {"a batch recorded", [](UploadAnalyticsStore& s) { EXPECT_EQ(s.record(event({"youtube"})), std::nullopt); }, 2},
        {"the history cleared", [](UploadAnalyticsStore& s) { EXPECT_EQ(s.deleteAll(), std::nullopt); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        {
            auto seed = open(folder.path());
            UploadEvent e = event({"facebook"});
            e.facebookURL = QStringLiteral("https://www.facebook.com/1/videos/5");
            EXPECT_EQ(seed->record(e), std::nullopt);
        }
        links->answers.insert(QStringLiteral("5"), QStringLiteral("https://www.facebook.com/reel/5"));
        keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
        auto store = open(folder.path());
        store->repairLegacyFacebookPermalinks();  // one run at a time: this call does nothing
        QSignalSpy finished(store.get(), &UploadAnalyticsStore::repairFinished);

        // The repair has written and read; its result waits in the event loop while the list changes.
        store->waitForRepairWorker();
        c.meanwhile(*store);
        ASSERT_TRUE(finished.wait(5000));
        // Two rows with the repaired link on the first when a batch came; none after the clear.
        ASSERT_EQ(store->events().size(), c.expectedEvents);
        if (c.expectedEvents > 0) {
            EXPECT_EQ(store->events().first().facebookURL, QStringLiteral("https://www.facebook.com/reel/5"));
        }
        EXPECT_EQ(links->lookupsSoFar().size(), 1);
        // Cleared directly so that every case counts exactly one look-up of its own.
        links->lookups.clear();
    }
}
