#include "fakes/permission_checks.h"
#include "store_test_support.h"

#include "stores/drafts_store.h"
#include "stores/upload_analytics_store.h"
#include "stores/upload_event_table.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

// The application builds its stores before its first frame and opens them
// after it: until then no file is touched, and whatever comes first, open()
// or an operation, opens the database and lists what the file holds.
TEST(StoreOpening, AStoreOpenedLaterTouchesNoFileUntilOpenedOrUsed) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellomar"));
    const QString historyFile = QDir(folder).filePath(UploadEventTable::fileName);
    Draft kept;
    kept.date = utc(QStringLiteral("2024-05-06T10:00:00"));
    kept.title = QStringLiteral("kept");
    EXPECT_TRUE(DraftsStore(folder).save(kept));

    DraftsStore drafts(folder, StoreOpening::later);
    UploadAnalyticsStore history({folder, nullptr, nullptr, nullptr}, StoreOpening::later);
    EXPECT_TRUE(drafts.drafts().isEmpty());
    EXPECT_FALSE(QFile::exists(historyFile));

    QSignalSpy listed(&drafts, &DraftsStore::draftsChanged);
    drafts.open();
    EXPECT_EQ(listed.count(), 1);
    ASSERT_EQ(drafts.drafts().size(), 1);
    EXPECT_EQ(drafts.drafts().first().title, QStringLiteral("kept"));

    // An operation before open() is not lost.
    EXPECT_EQ(history.record(event({QStringLiteral("youtube")})), std::nullopt);
    EXPECT_TRUE(QFile::exists(historyFile));
    EXPECT_EQ(history.events().size(), 1);
    history.open();
    EXPECT_EQ(history.events().size(), 1);
}

// A data folder that exists but may not be written, with no database in it yet:
// both stores say it is the folder's permission, and leave it empty.
TEST(StoreOpening, AnEmptyReadOnlyFolderIsReportedAsThePermissionItIs) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellomar"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    {
        const PermissionChecks asAUser;
        DraftsStore drafts(folder);
        UploadAnalyticsStore history({folder, nullptr, nullptr, nullptr});
        EXPECT_EQ(drafts.notice(), QStringLiteral("The saved drafts could not be read: the drafts database cannot be "
                                                  "created: permission denied (%1). Nothing was changed.")
                                       .arg(folder));
        EXPECT_TRUE(history.notice().contains(QStringLiteral("cannot be created: permission denied (%1)").arg(folder)))
            << history.notice().toStdString();
        EXPECT_EQ(history.deleteAll(),
                  QStringLiteral("the upload history database cannot be created: permission denied (%1)").arg(folder));
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
