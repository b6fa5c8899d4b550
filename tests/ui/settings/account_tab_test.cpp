/*
 * Drives one AccountTab per platform through a scripted account service, a fake scheduler and the
 * Qt event loop, and checks what the tab draws: status text, connect button label and state,
 * spinner, message text and colour, and which sections are visible. Each test opens a fresh tab
 * with open(), which replaces the previous one. It then presses Connect with pressConnect() and
 * lets the polling check take turns with runAttempts(), which moves the scheduler one attempt
 * interval at a time. The sign-in outcome and configured flag are set on the script just before
 * the steps meant to observe them, so the order of setOutcome, setConfigured and the presses
 * matters. The remaining tests cover a locked keyring, the disconnect button's colours against a
 * confirmation dialog, and the token storage label.
 */
#include "contrast.h"
#include "settings_fixture.h"
#include "ui/look/palette.h"
#include "ui/panels/panel_confirmation.h"
#include "ui/settings/settings_form.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

using ::testing::Return;
using namespace std::chrono_literals;
using Kind = AccountConnection::MessageKind;

// The four platforms whose tabs the looped tests open one after another within the same fixture.
const QList<Platform> accountPlatforms = {Platform::facebook, Platform::instagram, Platform::linkedin,
                                          Platform::youtube};

// One account tab on screen over scripted backends, and the steps a user and the clock take.
// What the connection decides is tested on its own; here the tab draws it and forwards to it.
struct AccountTabTest : SettingsFixture, ::testing::Test {
    // Only the Facebook and Instagram backends get a sign-in URL; the first test counts two opened
    // URLs, one for each platform that opens the browser itself.
    void SetUp() override {
        ON_CALL(*facebookBackend, oauthURL()).WillByDefault(Return(QUrl(QStringLiteral("https://meta.test/fb"))));
        ON_CALL(*instagramBackend, oauthURL()).WillByDefault(Return(QUrl(QStringLiteral("https://meta.test/ig"))));
    }

    // Assigning a new tab destroys the one from the previous call, so loops over platforms keep
    // one tab alive at a time; settle() lets the script's answers about the account reach the tab
    // before the caller asserts.
    AccountTab& open(Platform platform) {
        tab = std::make_unique<AccountTab>(platform, env);
        tab->resize(540, 600);
        tab->show();
        accounts.settle();
        return *tab;
    }
    AccountConnection& connection() { return tab->connection(); }
    void setConfigured(Platform platform, bool on) { accounts.setConfigured(platform, on); }
    void setOutcome(Platform platform, const SignInOutcome& outcome) { accounts.setOutcome(platform, outcome); }

    // Presses Connect and waits until the check runs or the press has ended.
    void pressConnect() {
        click(*tab, "connect_button");
        // Advancing by the Instagram pause first lets a delayed start of the check come due; the
        // wait then ends either once polling has begun or once the press has finished without any,
        // as with Facebook found through Instagram.
        scheduler.advance(AccountConnection::instagramPause);
        EXPECT_TRUE(processEventsUntil([&] { return connection().checkRunning() || !connection().busy(); }));
    }

    // Lets `count` attempts of the running check happen.
    void runAttempts(int count) {
        // Each turn moves the clock one interval and records how many scheduled tasks are pending.
        // It then waits until the attempt has either ended the check or scheduled the next one,
        // seen as a larger pending count. The loop stops early once the check has ended, so asking
        // for more attempts than needed is harmless.
        for (int i = 0; i < count && connection().checkRunning(); ++i) {
            scheduler.advance(AccountConnection::attemptInterval);
            const std::size_t taken = scheduler.pendingCount();
            ASSERT_TRUE(
                processEventsUntil([&] { return !connection().checkRunning() || scheduler.pendingCount() > taken; }));
        }
        // A short extra event pass lets the tab redraw after the last attempt, before the caller
        // reads it.
        processEventsFor(5);
    }

    // A hidden message label reads as an empty string, so tests can compare a cleared message with
    // QString().
    QString message() { return shown(*tab, "connect_message") ? text(*tab, "connect_message") : QString(); }
    // The colour is read from the label's WindowText palette entry, which the tests compare
    // against the success, error and waiting colours.
    QColor messageColour() { return child<QLabel>(*tab, "connect_message")->palette().color(QPalette::WindowText); }

    std::unique_ptr<AccountTab> tab;
};

TEST_F(AccountTabTest, AFreshConnectSucceedsOnlyOnceItsSignInHasStoredTheAccount) {
    for (const Platform platform : accountPlatforms) {
        SCOPED_TRACE(rawValue(platform).toStdString());
        // Starting unconfigured with an empty outcome shows the fresh-account state before any
        // press.
        setConfigured(platform, false);
        setOutcome(platform, {});
        AccountTab& shown = open(platform);
        EXPECT_EQ(text(shown, "token_status"), QStringLiteral("Not connected"));
        EXPECT_EQ(child<QAbstractButton>(shown, "connect_button")->text(),
                  QStringLiteral("Connect ") + displayName(platform));
        // The local reference named shown hides the fixture's shown helper, so the helper is
        // reached through this->.
        EXPECT_FALSE(this->shown(shown, "danger_section"));

        pressConnect();
        // The waiting outcome is set only after the press, so it is what the first attempts of the
        // check find.
        setOutcome(platform, SignInOutcome::waitingOne());
        ASSERT_TRUE(connection().checkRunning());
        // The tab draws the connection's waiting text.
        EXPECT_FALSE(connection().message().isEmpty());
        EXPECT_EQ(message(), connection().message());
        EXPECT_EQ(connection().messageKind(), Kind::waiting);
        EXPECT_EQ(messageColour(), settings_look::secondary());  // waiting is neither success nor failure
        EXPECT_FALSE(child<QAbstractButton>(shown, "connect_button")->isEnabled());
        EXPECT_TRUE(this->shown(shown, "connect_spinner"));

        // Two waiting attempts leave the check running; only a stored outcome with the configured
        // flag ends it, on the next attempt.
        runAttempts(2);
        EXPECT_TRUE(connection().checkRunning());

        // Both change before the attempt, so the check finds a stored account and the tab reads it
        // as connected, with the Reconnect label and the danger section.
        setConfigured(platform, true);
        setOutcome(platform, SignInOutcome::storedOne());
        runAttempts(1);
        EXPECT_FALSE(connection().checkRunning());
        EXPECT_EQ(message(), displayName(platform) + QStringLiteral(" connected."));
        EXPECT_EQ(connection().messageKind(), Kind::success);
        EXPECT_EQ(messageColour(), palette::settingsGreen());
        EXPECT_TRUE(child<QAbstractButton>(shown, "connect_button")->isEnabled());
        EXPECT_FALSE(this->shown(shown, "connect_spinner"));
        EXPECT_EQ(text(shown, "token_status"), QStringLiteral("Token valid"));
        EXPECT_EQ(child<QAbstractButton>(shown, "connect_button")->text(),
                  QStringLiteral("Reconnect ") + displayName(platform));
        EXPECT_TRUE(this->shown(shown, "danger_section"));
    }
    EXPECT_EQ(openedUrls.size(), 2);  // Facebook and Instagram open the browser themselves
}

TEST_F(AccountTabTest, AFailedReconnectOfAStillConnectedAccountShowsItsErrorInRed) {
    for (const Platform platform : accountPlatforms) {
        SCOPED_TRACE(rawValue(platform).toStdString());
        setConfigured(platform, true);
        // The account starts connected with an empty outcome; the refusal is set after the press
        // so that the first attempt fails.
        setOutcome(platform, {});
        open(platform);
        pressConnect();
        setOutcome(platform, SignInOutcome::failedWith(QStringLiteral("The code was refused.")));
        runAttempts(1);
        EXPECT_FALSE(connection().checkRunning());
        EXPECT_FALSE(connection().busy());
        // The backend's reason is shown after the "Authentication failed: " prefix.
        EXPECT_EQ(message(), QStringLiteral("Authentication failed: The code was refused."));
        EXPECT_EQ(connection().messageKind(), Kind::error);
        EXPECT_EQ(messageColour(), palette::settingsRed());  // even though the account reads connected
        // The old credentials still work: the account stays connected, the message red.
        EXPECT_EQ(text(*tab, "token_status"), QStringLiteral("Token valid"));
        EXPECT_TRUE(child<QAbstractButton>(*tab, "connect_button")->isEnabled());
        EXPECT_FALSE(shown(*tab, "connect_spinner"));
    }
}

TEST_F(AccountTabTest, LeavingTheTabEndsTheCheckAndDisconnectEndsItSilently) {
    for (const Platform platform : accountPlatforms) {
        SCOPED_TRACE(rawValue(platform).toStdString());
        setConfigured(platform, true);
        // The waiting outcome keeps the check polling, so hiding the tab is what ends it.
        setOutcome(platform, SignInOutcome::waitingOne());
        open(platform);

        pressConnect();
        ASSERT_TRUE(connection().checkRunning());
        // Hiding the tab stops the check at once and leaves the timed-out text in the connection;
        // showing the tab again clears the label.
        tab->hide();
        EXPECT_FALSE(connection().checkRunning());
        EXPECT_FALSE(connection().busy());
        EXPECT_EQ(connection().message(), QStringLiteral("Timed out \u2014 click Connect to try again."));
        tab->show();
        EXPECT_EQ(message(), QString());  // coming back clears it

        pressConnect();
        ASSERT_TRUE(connection().checkRunning());
        // After disconnecting, the script is marked unconfigured; the check has already ended and
        // no message appears.
        click(*tab, "disconnect_button");
        setConfigured(platform, false);
        EXPECT_FALSE(connection().checkRunning());
        EXPECT_FALSE(connection().busy());
        setOutcome(platform, SignInOutcome::storedOne());
        // Moving the clock past every possible attempt while a stored outcome waits shows that no
        // late attempt of the ended check brings back a success message or the connected state.
        scheduler.advance(AccountConnection::attemptInterval * (AccountConnection::maxAttempts + 1));
        accounts.settle();
        EXPECT_EQ(message(), QString());
        EXPECT_TRUE(child<QAbstractButton>(*tab, "connect_button")->isEnabled());
        EXPECT_EQ(text(*tab, "token_status"), QStringLiteral("Not connected"));
        EXPECT_FALSE(shown(*tab, "danger_section"));
    }
}

TEST_F(AccountTabTest, FacebookFindsThePageThroughInstagramWithoutABrowser) {
    // With an Instagram token in the keychain, Facebook's connect takes the setup path, and
    // Times(0) fails the test if the sign-in URL is requested.
    keychain.save(QStringLiteral("ig-token"), KeychainKey::igAccessToken);
    EXPECT_CALL(*facebookBackend, oauthURL()).Times(0);
    // One pass with a named page and one where setup stores no name; the second reads as unknown
    // in the message and as a dash in the page label.
    for (const auto& [pageName, expected] :
         {std::pair{QStringLiteral("My Page"), QStringLiteral("Page found: My Page.")},
          std::pair{QString(), QStringLiteral("Page found: unknown.")}}) {
        // The lambda keeps its own copy of the name because the mock's default outlives this pass
        // of the loop.
        const QString name = pageName;
        ON_CALL(*facebookBackend, setup()).WillByDefault([this, name] {
            if (!name.isEmpty()) keychain.save(name, KeychainKey::fbPageName);
        });
        setConfigured(Platform::facebook, false);
        // Removing the stored name keeps the first pass's page from leaking into the unnamed pass.
        keychain.removeAll({KeychainKey::fbPageName});
        open(Platform::facebook);
        EXPECT_FALSE(shown(*tab, "info_section"));
        setConfigured(Platform::facebook, true);
        pressConnect();
        // No polling check starts on this path; the press completes inside pressConnect.
        EXPECT_FALSE(connection().checkRunning());
        EXPECT_EQ(message(), expected);
        EXPECT_EQ(connection().messageKind(), Kind::success);
        EXPECT_TRUE(shown(*tab, "info_section"));
        EXPECT_TRUE(shown(*tab, "danger_section"));
        EXPECT_EQ(text(*tab, "connected_page"), pageName.isEmpty() ? QStringLiteral("\u2014") : pageName);
    }
    EXPECT_TRUE(openedUrls.isEmpty());
}

TEST_F(AccountTabTest, ALockedKeyringIsSaidInsteadOfNotConnectedAndNothingIsDeleted) {
    for (const Platform platform : accountPlatforms) {
        SCOPED_TRACE(rawValue(platform).toStdString());
        // What a locked keyring looks like to the backends: nothing stored can be read.
        setConfigured(platform, platform == Platform::instagram);
        secrets->lock();
        open(platform);
        EXPECT_EQ(text(*tab, "token_status"), AccountTab::keyringUnreachable);
        EXPECT_FALSE(shown(*tab, "danger_section"));

        // Unlocked, then the tab reopened: the account reads as it is.
        secrets->unlock();
        // Reopening builds a new tab, which reads the account afresh after the unlock.
        open(platform);
        EXPECT_EQ(text(*tab, "token_status"),
                  platform == Platform::instagram ? QStringLiteral("Token valid") : QStringLiteral("Not connected"));
    }
    // Nothing was removed from the secret store at any point, locked or unlocked.
    EXPECT_TRUE(secrets->removedAccounts().isEmpty());
}

// The face the style draws a push button with, just left of its label, at rest or under the pointer.
QColor faceBesideLabel(QPushButton& button, bool underPointer) {
    // Setting the under-mouse attribute makes the style paint the hover face without moving the
    // pointer. It is cleared again before returning, so later grabs and palette reads see the
    // resting button.
    button.setAttribute(Qt::WA_UnderMouse, underPointer);
    const QImage drawn = button.grab().toImage();
    button.setAttribute(Qt::WA_UnderMouse, false);
    // The pixel four in from the left at mid height lies on the button face beside the label, not
    // on the text.
    return drawn.pixelColor(4, drawn.height() / 2);
}

TEST_F(AccountTabTest, DisconnectIsMarkedLikeAConfirmationsDestructiveActionAndReads) {
    setConfigured(Platform::youtube, true);
    open(Platform::youtube);
    auto* disconnect = child<QPushButton>(*tab, "disconnect_button");
    QWidget owner;
    // A confirmation with a Clear action supplies the reference destructive button, whose colours
    // the disconnect button must match.
    QMessageBox* box = PanelConfirmation::ask(&owner, QStringLiteral("Clear all upload history?"),
                                              QStringLiteral("This cannot be undone."), QStringLiteral("Clear"), {});
    auto* confirm = box->findChild<QPushButton*>(QStringLiteral("confirm_action"));
    ASSERT_NE(confirm, nullptr);
    // Both the active and the inactive groups are compared, so the match holds whether or not the
    // window has focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::Button, QPalette::ButtonText}) {
            EXPECT_EQ(disconnect->palette().color(group, role), confirm->palette().color(group, role))
                << int(group) << " " << int(role);
        }
    }
    for (QPushButton* button : {disconnect, confirm}) {
        for (const bool underPointer : {false, true}) {
            // For both the disconnect and confirm buttons, the label colour must reach a contrast
            // of at least 4.5 against the drawn face, at rest and under the pointer.
            EXPECT_GE(contrast(button->palette().color(QPalette::ButtonText), faceBesideLabel(*button, underPointer)),
                      4.5)
                << button->objectName().toStdString() << (underPointer ? " under the pointer" : " at rest");
        }
    }
}

TEST_F(AccountTabTest, EveryTabKeepsItsTokensInTheSystemKeyring) {
    for (const Platform platform : accountPlatforms) {
        // Only configured accounts are checked, across all four platforms in turn.
        setConfigured(platform, true);
        open(platform);
        EXPECT_EQ(text(*tab, "token_storage"), QStringLiteral("System keyring (Secret Service)"));
    }
}

}  // namespace
}  // namespace vellomar::testing
