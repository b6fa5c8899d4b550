#include "core/keychain/keychain_manager.h"
#include "platform/preferences.h"
#include "platform/secrets/memory_secret_store.h"
#include "stores/store_test_support.h"
#include "stores/upload_analytics_store.h"
#include "window/history_link_repair.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

TEST(HistoryLinkRepairTest, StartsOnceForEachStateOfTheStore) {
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.ini")));
    MemorySecretStore secrets;
    KeychainManager keychain(secrets, QStringLiteral("test.vellomar"));
    auto links = std::make_shared<FakeReelLinks>();
    UploadAnalyticsStore store(UploadAnalyticsStore::Dependencies{folder.path(), &preferences, &keychain, links, {}});
    // A legacy link no look-up can rewrite: every run looks it up and changes nothing.
    UploadEvent legacy = event({"facebook"});
    legacy.facebookURL = QStringLiteral("https://www.facebook.com/1/videos/99");
    ASSERT_EQ(store.record(legacy), std::nullopt);
    // One per store, kept beside it: each panel opened anew finds the same.
    HistoryLinkRepair& repair = HistoryLinkRepair::of(store);
    EXPECT_EQ(&HistoryLinkRepair::of(store), &repair);
    const auto look = [&] {
        QSignalSpy finished(&store, &UploadAnalyticsStore::repairFinished);
        repair.historyShown();
        if (store.isRepairRunning()) {
            EXPECT_TRUE(finished.wait(5000));
        }
        return links->lookupsSoFar().size();
    };

    // Without a Page token nothing starts, and the next look tries again.
    EXPECT_EQ(look(), 0);
    keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    EXPECT_EQ(look(), 1);
    EXPECT_EQ(look(), 1);
    EXPECT_EQ(look(), 1);
    ASSERT_EQ(store.record(event({"youtube"})), std::nullopt);
    EXPECT_EQ(look(), 2);
    EXPECT_EQ(look(), 2);
}

}  // namespace
}  // namespace vellomar::testing
