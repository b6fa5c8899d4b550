/*
 * Tests the Instagram account tab and the helper that masks a stored business account id. The
 * fixture opens a tab and then waits for the Instagram service's configured and token-info
 * refreshes, so assertions see the tab after the token check has answered. settleInstagram() is
 * called again whenever the keychain or a backend changes underneath the tab. The tests alter the
 * keychain, the backend's setup behaviour and the fake Graph host. They then check the status text
 * and its colour, the business section, the find button, the masked id, the scopes, and that
 * disconnecting Instagram leaves Facebook's keys in place.
 */
#include "core/errors/instagram_error.h"
#include "settings_fixture.h"
#include "ui/look/palette.h"
#include "ui/settings/settings_form.h"

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

using ::testing::Return;

// No id, or one of four characters or fewer, shows a dash. Longer ids keep their last four
// characters behind one bullet per hidden character, so 12345 becomes one bullet and 2345, and a
// 17-character id becomes 13 bullets and 4321.
TEST(MaskedBusinessAccountId, ShowsOnlyTheLastFourCharacters) {
    const struct {
        std::optional<QString> stored;
        QString shown;
    } cases[] = {
        {std::nullopt, QStringLiteral("\u2014")},
        {QStringLiteral(""), QStringLiteral("\u2014")},
        {QStringLiteral("1234"), QStringLiteral("\u2014")},
        {QStringLiteral("12345"), QStringLiteral("\u20222345")},
        {QStringLiteral("17841400000004321"), QString(13, QChar(0x2022)) + QStringLiteral("4321")},
    };
    for (const auto& c : cases) {
        // The streamed value names the failing case, with none standing for a missing id.
        EXPECT_EQ(maskedBusinessAccountId(c.stored), c.shown)
            << c.stored.value_or(QStringLiteral("none")).toStdString();
    }
}

struct InstagramTabTest : SettingsFixture, ::testing::Test {
    AccountTab& open() {
        tab = std::make_unique<AccountTab>(Platform::instagram, env);
        tab->resize(540, 700);
        tab->show();
        settleInstagram();
        return *tab;
    }
    // The tab's own appearance reads the token; wait until the check has answered.
    void settleInstagram() {
        // Both refreshes are awaited because the tab draws from the configured flag and from the
        // token info; the event pass afterwards lets the redraw happen.
        settled(accounts.instagram->refreshConfigured());
        settled(accounts.instagram->refreshTokenInfo());
        processEventsFor(10);
    }
    std::unique_ptr<AccountTab> tab;
};

TEST_F(InstagramTabTest, TheBusinessAccountSectionFollowsTheTokenAndFindsTheAccount) {
    open();
    EXPECT_FALSE(shown(*tab, "business_section"));  // no token

    // A token alone brings up the business section, yet the status reads Not connected until a
    // business account id is stored.
    keychain.save(QStringLiteral("ig-token"), KeychainKey::igAccessToken);
    settleInstagram();
    ASSERT_TRUE(shown(*tab, "business_section"));
    EXPECT_EQ(text(*tab, "token_status"), QStringLiteral("Not connected"));
    EXPECT_TRUE(shown(*tab, "find_business_button"));
    EXPECT_FALSE(shown(*tab, "scopes"));

    // A search that fails says why; one that finds nothing says so.
    ON_CALL(*instagramBackend, setup()).WillByDefault([] { throw InstagramError::noToken(); });
    click(*tab, "find_business_button");
    ASSERT_TRUE(processEventsUntil([&] { return !tab->connection().searching(); }));
    EXPECT_EQ(text(*tab, "connect_message"),
              QStringLiteral("Setup failed: No Instagram token found. Re-connect in Settings."));
    // A setup that returns without storing an id counts as not found.
    ON_CALL(*instagramBackend, setup()).WillByDefault([] {});
    click(*tab, "find_business_button");
    ASSERT_TRUE(processEventsUntil([&] { return !tab->connection().searching(); }));
    EXPECT_EQ(text(*tab, "connect_message"), QStringLiteral("Could not find account \u2014 check token permissions."));

    // Storing the id during setup turns the search into a success: the token reads valid, the find
    // button hides, the id is masked to 13 bullets and 4321, and the scopes are listed.
    ON_CALL(*instagramBackend, setup()).WillByDefault([this] {
        keychain.save(QStringLiteral("17841400000004321"), KeychainKey::igBusinessId);
    });
    click(*tab, "find_business_button");
    ASSERT_TRUE(processEventsUntil([&] { return !tab->connection().searching(); }));
    EXPECT_EQ(text(*tab, "connect_message"), QStringLiteral("Business account found."));
    EXPECT_EQ(tab->connection().messageKind(), AccountConnection::MessageKind::success);
    EXPECT_EQ(text(*tab, "token_status"), QStringLiteral("Token valid"));
    EXPECT_FALSE(shown(*tab, "find_business_button"));
    EXPECT_EQ(text(*tab, "business_id"), QString(13, QChar(0x2022)) + QStringLiteral("4321"));
    EXPECT_EQ(text(*tab, "scopes"),
              QStringLiteral("instagram_basic, instagram_content_publish, pages_show_list, pages_read_engagement, "
                             "business_management, pages_manage_posts"));
}

TEST_F(InstagramTabTest, AnExpiredTokenIsShownAsExpired) {
    keychain.save(QStringLiteral("ig-token"), KeychainKey::igAccessToken);
    keychain.save(QStringLiteral("17841400000004321"), KeychainKey::igBusinessId);
    // With the token refused, the stored token and id still mark the account as set up. The tab
    // therefore shows expired in red, with the business and danger sections and a Reconnect label.
    accounts.refuseToken();
    open();
    EXPECT_EQ(text(*tab, "token_status"), QStringLiteral("Token expired \u2014 reconnect Instagram"));
    EXPECT_EQ(child<QLabel>(*tab, "token_status")->palette().color(QPalette::WindowText), palette::settingsRed());
    EXPECT_EQ(child<QAbstractButton>(*tab, "connect_button")->text(), QStringLiteral("Reconnect Instagram"));
    EXPECT_TRUE(shown(*tab, "business_section"));
    EXPECT_TRUE(shown(*tab, "danger_section"));
}

TEST_F(InstagramTabTest, ATokenThatCouldNotBeCheckedOfflineIsAWarningNotExpired) {
    keychain.save(QStringLiteral("ig-token"), KeychainKey::igAccessToken);
    keychain.save(QStringLiteral("17841400000004321"), KeychainKey::igBusinessId);
    // Dropping every request to /me leaves the token check unanswered, which the service reports
    // as a warning shown in orange rather than as expired.
    accounts.graph.fault("GET", "/me", Fault::dropRequestAfter(0));  // no answer from any host
    open();
    EXPECT_EQ(accounts.instagram->tokenInfo().status, TokenStatus::warning);
    EXPECT_EQ(text(*tab, "token_status"), QStringLiteral("Token could not be checked \u2014 no connection"));
    EXPECT_EQ(child<QLabel>(*tab, "token_status")->palette().color(QPalette::WindowText), palette::settingsOrange());
    // Still connected: the account's sections stay.
    EXPECT_TRUE(shown(*tab, "business_section"));
    EXPECT_TRUE(shown(*tab, "danger_section"));
}

TEST_F(InstagramTabTest, DisconnectingInstagramKeepsFacebookConnectedAndUploadable) {
    // All six keys hold the same value; only their presence matters here.
    for (const KeychainKey key : {KeychainKey::igAccessToken, KeychainKey::igBusinessId, KeychainKey::fbAccessToken,
                                  KeychainKey::fbPageToken, KeychainKey::fbPageId, KeychainKey::fbPageName}) {
        keychain.save(QStringLiteral("17841400000004321"), key);
    }
    // Facebook counts as configured while both its page token and access token are stored, so the
    // last check follows whatever the disconnect left.
    ON_CALL(*facebookBackend, isConfigured()).WillByDefault([this] {
        return keychain.load(KeychainKey::fbPageToken) && keychain.load(KeychainKey::fbAccessToken);
    });
    settled(facebook->refreshConfigured());
    open();
    ASSERT_TRUE(shown(*tab, "danger_section"));

    click(*tab, "disconnect_button");
    // The disconnect finishes asynchronously, so the test waits on the configured flag before
    // settling the tab again.
    ASSERT_TRUE(processEventsUntil([&] { return !accounts.instagram->configured(); }));
    settleInstagram();
    EXPECT_FALSE(shown(*tab, "danger_section"));
    EXPECT_FALSE(shown(*tab, "business_section"));
    EXPECT_FALSE(keychain.load(KeychainKey::igAccessToken));
    // Facebook's upload needs its Page id and Page token; both stay.
    EXPECT_TRUE(keychain.load(KeychainKey::fbPageId));
    EXPECT_TRUE(keychain.load(KeychainKey::fbPageToken));
    settled(facebook->refreshConfigured());
    EXPECT_TRUE(facebook->configured());
}

}  // namespace
}  // namespace vellomar::testing
