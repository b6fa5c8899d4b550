/*
 * Tests the setup of the Facebook and Instagram backends against the fake Graph API in MetaWorld,
 * checking the requests sent, the keychain writes and their order, and the stored preferences.
 * Facebook setup fetches the user's Pages with a stored user token and saves the first Page's id,
 * token and name. Instagram setup may first renew its user token, when the last renewal is over
 * thirty days old, and then searches the Pages for a linked business account. RecordingStore sits
 * under KeychainManager to log writes and to refuse writes of one chosen item.
 */
#include "backends/meta/instagram_account.h"
#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "core/errors/facebook_error.h"
#include "core/errors/instagram_error.h"
#include "meta_fixture.h"

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

// Expected for every Pages answer that yields no linked business account.
constexpr char searchFailure[] =
    "Instagram API error: Could not find Instagram Business Account. Ensure the token has pages_show_list permission "
    "and your Instagram account is linked to a Facebook Page.";

// Records which items are written, in order, and refuses writes of one item.
class RecordingStore : public MemorySecretStore {
public:
    // A refused account fails with -1 before anything is written; only updates the base store
    // accepts are recorded.
    int update(const QString& service, const QString& account, const QByteArray& data) override {
        if (account == refused) return -1;
        const int status = MemorySecretStore::update(service, account, data);
        if (status == success) writes.append(account);
        return status;
    }
    // Unlike update, the item is logged before delegating, whatever status the base store then
    // returns.
    int add(const QString& service, const QString& account, const QByteArray& data) override {
        if (account == refused) return -1;
        writes.append(account);
        return MemorySecretStore::add(service, account, data);
    }

    QStringList writes;
    // Account name whose updates and adds fail with -1.
    QString refused;
};

}  // namespace

class FacebookPageSetupTest : public ::testing::Test {
protected:
    // Sets the answer to later GET requests for the Pages list; a later call replaces the earlier
    // answer, as the failure cases rely on.
    void answerPages(const std::string& body, int status = 200) {
        world.graph.reply("GET", "/v25.0/me/accounts", FakeReply::json(body, status));
    }
    // Runs setup and returns the text of the DescribedError it throws.
    QString setupFailure() {
        return textOf<DescribedError>([&] { facebook.setup(); });
    }

    MetaWorld world;
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    KeychainManager keychain{store};
    NativeFacebookBackend facebook{keychain, world.pauses.waits(), world.settings()};
};

// With only the Instagram user token stored, setup sends it in the Pages request and writes the
// Facebook token item last, after the first Page's id, token and name.
TEST_F(FacebookPageSetupTest, StoresTheFirstPageAndCopiesTheInstagramTokenOnlyWhenNeeded) {
    answerPages(R"({"data":[{"id":"111","name":"First","access_token":"p1","category":"Art"},
                            {"id":"222","name":"Second","access_token":"p2"}]})");
    keychain.save(QStringLiteral("ig-token"), KeychainKey::igAccessToken);
    // Cleared so that only the writes made by setup are checked.
    store->writes.clear();

    facebook.setup();
    EXPECT_EQ(store->writes,
              (QStringList{QStringLiteral("me.vellomar.fb.page_id"), QStringLiteral("me.vellomar.fb.page_token"),
                           QStringLiteral("me.vellomar.fb.page_name"), QStringLiteral("me.vellomar.fb.access_token")}));
    EXPECT_EQ(keychain.load(KeychainKey::fbPageId), QStringLiteral("111"));
    EXPECT_EQ(keychain.load(KeychainKey::fbPageToken), QStringLiteral("p1"));
    EXPECT_EQ(keychain.load(KeychainKey::fbPageName), QStringLiteral("First"));
    EXPECT_EQ(keychain.load(KeychainKey::fbAccessToken), QStringLiteral("ig-token"));
    EXPECT_TRUE(facebook.isConfigured());
    // The comma-separated fields list is percent-encoded, with each comma sent as %2C.
    EXPECT_EQ(world.graph.requests().at(0).target,
              "/v25.0/me/accounts?fields=id%2Cname%2Caccess_token%2Ccategory&access_token=ig-token");

    // With both user tokens stored, the Facebook one is used and left as it is.
    keychain.save(QStringLiteral("fb-token"), KeychainKey::fbAccessToken);
    store->writes.clear();
    facebook.setup();
    EXPECT_EQ(world.graph.requests().at(1).queryValue("access_token"), "fb-token");
    EXPECT_FALSE(store->writes.contains(QStringLiteral("me.vellomar.fb.access_token")));
}

// Each bad answer throws before any write, so the stored Page id "900" survives. A single Page
// without access_token fails the whole answer, even when another Page is complete.
TEST_F(FacebookPageSetupTest, FailuresLeaveTheStoredPageAsItWas) {
    keychain.save(QStringLiteral("fb-token"), KeychainKey::fbAccessToken);
    keychain.save(QStringLiteral("900"), KeychainKey::fbPageId);
    store->writes.clear();
    const std::pair<std::string, const char*> cases[] = {
        {R"({"data":[{"id":"1","name":"A"},{"id":"2","name":"B","access_token":"t"}]})",
         "The answer could not be read: \"access_token\" is missing"},
        {R"({"data":[]})", "No Facebook Pages found on this account"},
        {R"({"pages":[]})", "The answer could not be read: \"data\" is not a list"},
    };
    for (const auto& [body, text] : cases) {
        answerPages(body);
        try {
            facebook.setup();
            // Reached only if setup does not throw.
            ADD_FAILURE() << body;
        } catch (const std::exception& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(text));
        }
    }
    // A non-200 answer puts its status code in the message.
    answerPages(R"({"error":{"message":"bad token"}})", 400);
    EXPECT_EQ(setupFailure(), QStringLiteral("Facebook API error: Pages fetch failed (400)"));
    EXPECT_TRUE(store->writes.isEmpty());
    EXPECT_EQ(keychain.load(KeychainKey::fbPageId), QStringLiteral("900"));
}

// Without any user token, setup throws before sending a request.
TEST_F(FacebookPageSetupTest, NeedsAUserTokenAndStopsAtAFailedWrite) {
    EXPECT_EQ(setupFailure(), QStringLiteral("Connect Instagram first \u2014 Facebook Pages are accessed through your "
                                             "Instagram connection."));
    EXPECT_TRUE(world.graph.requests().empty());

    keychain.save(QStringLiteral("fb-token"), KeychainKey::fbAccessToken);
    answerPages(R"({"data":[{"id":"111","name":"","access_token":"p1"}]})");
    facebook.setup();
    // An empty name deletes the item: the Page counts as connected without one.
    EXPECT_EQ(keychain.load(KeychainKey::fbPageName), std::nullopt);
    EXPECT_EQ(keychain.load(KeychainKey::fbPageToken), QStringLiteral("p1"));

    answerPages(R"({"data":[{"id":"333","name":"N","access_token":"p3"}]})");
    // Refusing the Page token write shows the order: the id "333" is already written, and the name
    // after it is never written because setup stops at the failure.
    store->refused = QStringLiteral("me.vellomar.fb.page_token");
    EXPECT_EQ(setupFailure(), QStringLiteral("Keychain write failed (OSStatus -1)"));
    EXPECT_EQ(keychain.load(KeychainKey::fbPageId), QStringLiteral("333"));
    EXPECT_EQ(keychain.load(KeychainKey::fbPageName), std::nullopt);
}

// Preferences live in a temporary folder, so each test starts with no stored renewal date.
class InstagramSetupTest : public ::testing::Test {
protected:
    QString setupFailure() {
        return textOf<DescribedError>([&] { instagram.setup(); });
    }

    MetaWorld world;
    QTemporaryDir folder;
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(folder.filePath(QStringLiteral("prefs.ini")));
    NativeInstagramBackend instagram{world.keychain, world.pauses.waits(), world.settings(), preferences};
};

// A renewal date of now skips the token exchange. Pages are asked in order, each with its own
// token if it has one and otherwise with the user token. Entries whose id is not a string, or is
// "../x", are skipped without a request. A 400 lookup and a business account that is not an object
// are passed over. The search stops at "178", so Page 5 is never asked.
TEST_F(InstagramSetupTest, SearchesThePagesInOrderForALinkedAccount) {
    preferences->setDate(InstagramAccount::lastRefreshedKey, world.pauses.waits().now());
    world.keychain.save(QStringLiteral("user"), KeychainKey::igAccessToken);
    world.graph.reply("GET", "/v25.0/me/accounts", FakeReply::json(R"({"data":[
        {"id":"1","access_token":"P1"}, {"id":"2"}, {"id":3}, {"id":"../x"},
        {"id":"4","access_token":"P4"}, {"id":"5"}]})"));
    world.graph.reply("GET", "/v25.0/1", FakeReply::error(400));
    world.graph.reply("GET", "/v25.0/2", FakeReply::json(R"({"instagram_business_account":"17"})"));
    world.graph.reply("GET", "/v25.0/4", FakeReply::json(R"({"instagram_business_account":{"id":"178"}})"));
    world.graph.reply("GET", "/v25.0/5", FakeReply::json(R"({"instagram_business_account":{"id":"999"}})"));

    instagram.setup();
    EXPECT_EQ(world.keychain.load(KeychainKey::igBusinessId), QStringLiteral("178"));
    std::vector<std::string> asked;
    for (const auto& request : world.graph.requests()) {
        asked.push_back(request.path + " " + request.queryValue("access_token"));
    }
    EXPECT_EQ(asked,
              (std::vector<std::string>{"/v25.0/me/accounts user", "/v25.0/1 P1", "/v25.0/2 user", "/v25.0/4 P4"}));
    EXPECT_EQ(world.graph.requests().at(1).queryValue("fields"), "instagram_business_account");
}

// With no token, setup fails before any request. Then an empty list, non-object entries and a
// "data" that is not a list each give searchFailure and leave the old business id in place.
TEST_F(InstagramSetupTest, FailsWithoutTokenOrAccount) {
    EXPECT_EQ(setupFailure(), QStringLiteral("No Instagram token found. Re-connect in Settings."));
    EXPECT_TRUE(world.graph.requests().empty());

    preferences->setDate(InstagramAccount::lastRefreshedKey, world.pauses.waits().now());
    world.keychain.save(QStringLiteral("user"), KeychainKey::igAccessToken);
    world.keychain.save(QStringLiteral("old-id"), KeychainKey::igBusinessId);
    for (const char* body : {R"({"data":[]})", R"({"data":[1,2]})", R"({"data":"none"})"}) {
        world.graph.reply("GET", "/v25.0/me/accounts", FakeReply::json(body));
        EXPECT_EQ(setupFailure(), QString::fromUtf8(searchFailure)) << body;
    }
    EXPECT_EQ(world.keychain.load(KeychainKey::igBusinessId), QStringLiteral("old-id"));
}

// 2'592'000 seconds is 30 × 86400, so exactly 30 days does not renew but one second more does. A
// missing or unreadable date renews, and a future date does not.
TEST_F(InstagramSetupTest, RenewsTheTokenWhenTheLastRenewalIsOverThirtyDaysOld) {
    const QDateTime now = world.pauses.waits().now();
    const struct {
        const char* name;
        std::function<void()> prepare;
        bool renews;
    } cases[] = {
        {"missing", [&] { preferences->remove(InstagramAccount::lastRefreshedKey); }, true},
        {"not a date", [&] { preferences->setString(InstagramAccount::lastRefreshedKey, QStringLiteral("yesterday")); },
         true},
        {"exactly 30 days", [&] { preferences->setDate(InstagramAccount::lastRefreshedKey, now.addSecs(-2'592'000)); },
         false},
        {"a second older", [&] { preferences->setDate(InstagramAccount::lastRefreshedKey, now.addSecs(-2'592'001)); },
         true},
        {"in the future", [&] { preferences->setDate(InstagramAccount::lastRefreshedKey, now.addDays(3)); }, false},
    };
    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"renewed"})"));
    world.graph.reply("GET", "/v25.0/me/accounts", FakeReply::json(R"({"data":[{"id":"4"}]})"));
    world.graph.reply("GET", "/v25.0/4", FakeReply::json(R"({"instagram_business_account":{"id":"178"}})"));
    for (const auto& [name, prepare, renews] : cases) {
        // Cleared so that each case counts only its own exchange request.
        world.graph.clearRequests();
        world.keychain.save(QStringLiteral("old"), KeychainKey::igAccessToken);
        prepare();
        const auto before = preferences->dateValue(InstagramAccount::lastRefreshedKey);

        instagram.setup();
        const auto exchanges = world.graph.requests("GET", "/v25.0/oauth/access_token");
        EXPECT_EQ(exchanges.size(), renews ? 1u : 0u) << name;
        EXPECT_EQ(world.keychain.load(KeychainKey::igAccessToken),
                  renews ? QStringLiteral("renewed") : QStringLiteral("old"))
            << name;
        // A renewal stores now as the new date; otherwise the date stays as prepare left it.
        EXPECT_EQ(preferences->dateValue(InstagramAccount::lastRefreshedKey), renews ? std::optional(now) : before)
            << name;
        // The search uses the token as it stands after the renewal.
        EXPECT_EQ(world.graph.requests("GET", "/v25.0/me/accounts").at(0).queryValue("access_token"),
                  renews ? "renewed" : "old")
            << name;
        if (renews) {
            // The exchange sends the old token as fb_exchange_token, together with the fixture's
            // client id and app secret.
            EXPECT_EQ(exchanges[0].target,
                      "/v25.0/oauth/access_token?grant_type=fb_exchange_token"
                      "&client_id=123456789012345&client_secret=" +
                          std::string(appSecret) + "&fb_exchange_token=old");
        }
    }
}

// A keychain over RecordingStore. A 400 from the exchange leaves the token and date untouched, and
// setup still completes. When the renewed token's write is refused, the date is set to now anyway
// and the old token stays.
TEST_F(InstagramSetupTest, ARefusedRenewalChangesNothingAndAFailedWriteStillCounts) {
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    KeychainManager keychain(store);
    NativeInstagramBackend backend(keychain, world.pauses.waits(), world.settings(), preferences);
    keychain.save(QStringLiteral("old"), KeychainKey::igAccessToken);
    world.graph.reply("GET", "/v25.0/me/accounts", FakeReply::json(R"({"data":[{"id":"4"}]})"));
    world.graph.reply("GET", "/v25.0/4", FakeReply::json(R"({"instagram_business_account":{"id":"178"}})"));

    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::error(400));
    backend.setup();
    EXPECT_EQ(preferences->dateValue(InstagramAccount::lastRefreshedKey), std::nullopt);
    EXPECT_EQ(keychain.load(KeychainKey::igAccessToken), QStringLiteral("old"));

    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"renewed"})"));
    // The store's account name for the Instagram token key, so only that write is refused.
    store->refused = rawValue(KeychainKey::igAccessToken);
    backend.setup();
    EXPECT_EQ(preferences->dateValue(InstagramAccount::lastRefreshedKey), world.pauses.waits().now());
    EXPECT_EQ(keychain.load(KeychainKey::igAccessToken), QStringLiteral("old"));
}
