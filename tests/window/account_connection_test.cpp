/*
 * Drives one AccountConnection at a time over scripted account backends and a controllable
 * scheduler. Each case opens a fresh connection the way a tab coming into view does, presses
 * Connect, then advances the scheduler in 3-second steps so the running check reads the account
 * again. AccountScript sets whether each account is configured and what its latest browser sign-in
 * became, and the tests read back the connection's busy flag, message and message kind. Facebook
 * and Instagram get fake sign-in addresses, so their browser opens land in openedUrls, and
 * browserOpens decides whether such an open works.
 */
#include "account_script.h"

#include "core/described_error.h"
#include "core/errors/instagram_error.h"
#include "core/services/facebook_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "window/account_connection.h"

#include <gtest/gtest.h>

#include <future>

namespace vellomar::testing {
namespace {

using ::testing::Return;
using namespace std::chrono_literals;
using Kind = AccountConnection::MessageKind;

// Short names keep each case table to one line per row.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;
// The four platforms with account connections, looped over by the tests that must hold for each of
// them.
constexpr Platform accountPlatforms[] = {fb, ig, li, yt};

// The message a wait ends with when it runs out of checks or when its tab leaves view.
const QString timedOut = QStringLiteral("Timed out \u2014 click Connect to try again.");

// One account's connection over scripted backends, and the steps a user and the clock take.
struct AccountConnectionTest : ::testing::Test {
    // Default sign-in addresses for Facebook and Instagram. A test that needs a missing or failing
    // address sets its own ON_CALL later, and gmock uses the newest matching default.
    AccountConnectionTest() {
        ON_CALL(*fixture.facebookBackend, oauthURL())
            .WillByDefault(Return(QUrl(QStringLiteral("https://meta.test/fb"))));
        ON_CALL(*fixture.instagramBackend, oauthURL())
            .WillByDefault(Return(QUrl(QStringLiteral("https://meta.test/ig"))));
    }

    // The connection as a tab that has just come into view holds it.
    AccountConnection& open(Platform platform) {
        // Replacing the unique_ptr destroys the previous case's connection before the new one is
        // used, so each loop iteration starts fresh. The openUrl callback records every address
        // and answers with browserOpens.
        connection = std::make_unique<AccountConnection>(
            accounts.service(platform),
            AccountConnection::Collaborators{accounts.services(), fixture.scheduler, [this](const QUrl& url) {
                                                 openedUrls.append(url);
                                                 return browserOpens;
                                             }});
        // appeared() and then settle() read every account and wait for the answers, so the first
        // press sees the configured state the case has just set.
        connection->appeared();
        accounts.settle();
        return *connection;
    }

    // Presses Connect and waits until the check runs or the press has ended.
    void pressConnect() {
        connection->connectAccount();
        fixture.scheduler.advance(300ms);  // Instagram's pause before it asks for the address
        // The wait also ends when the press has already finished, so this helper also serves
        // presses that fail before any check starts.
        EXPECT_TRUE(processEventsUntil([&] { return connection->checkRunning() || !connection->busy(); }));
    }

    // Lets `count` checks of the running wait happen, 3 seconds apart.
    void runChecks(int count) {
        // The loop stops as soon as the check ends. A count above the checks that remain is
        // therefore harmless, and runChecks(0) does nothing.
        for (int i = 0; i < count && connection->checkRunning(); ++i) {
            fixture.scheduler.advance(3s);
            // The check has taken its turn (and any stopped check's turn was dropped); it waits for
            // its answers, then ends or asks for the next turn.
            const std::size_t taken = fixture.scheduler.pendingCount();
            // ASSERT_TRUE leaves only this helper on failure, not the calling test.
            ASSERT_TRUE(processEventsUntil(
                [&] { return !connection->checkRunning() || fixture.scheduler.pendingCount() > taken; }));
        }
        // A few more event rounds let the last answer land before the caller reads the state.
        processEventsFor(5);
    }

    // Time that would have held every check of a wait passes.
    void runChecksAfterTheEnd() {
        // 61 steps of 3 seconds is one step more than the 60 checks a wait allows in the timeout
        // cases, so any check still scheduled would have fired.
        fixture.scheduler.advance(3s * 61);
        processEventsFor(20);
    }

    // Checks that the connection is fully idle and shows exactly this message and kind.
    void expectEnded(const QString& message, Kind kind) {
        EXPECT_FALSE(connection->checkRunning());
        EXPECT_FALSE(connection->busy());
        EXPECT_EQ(connection->message(), message);
        EXPECT_EQ(connection->messageKind(), kind);
    }

    WindowFixture fixture;
    // AccountScript is built from the fixture, so it must be declared after it; members are
    // constructed in declaration order.
    AccountScript accounts{fixture};
    QList<QUrl> openedUrls;
    // The answer the openUrl callback gives; false makes every browser open fail.
    bool browserOpens = true;
    std::unique_ptr<AccountConnection> connection;
};

// Each platform starts unconnected. The first checks find the sign-in still waiting, and success
// comes only when the account is configured and its outcome is stored.
TEST_F(AccountConnectionTest, AFreshConnectSucceedsOnlyOnceItsSignInHasStoredTheAccount) {
    const struct {
        Platform platform;
        QString waiting;
    } cases[] = {
        {fb, QStringLiteral("Waiting for authorisation\u2026")},
        {ig, QStringLiteral("Waiting for authorisation\u2026")},
        {li, QStringLiteral("Opening browser for LinkedIn sign-in\u2026")},
        {yt, QStringLiteral("Opening browser for Google sign-in\u2026")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.platform).toStdString());
        accounts.setConfigured(c.platform, false);
        // An empty outcome during the opening read and the press; the waiting outcome is set only
        // after the press.
        accounts.setOutcome(c.platform, {});
        open(c.platform);

        pressConnect();
        accounts.setOutcome(c.platform, SignInOutcome::waitingOne());
        ASSERT_TRUE(connection->checkRunning());
        EXPECT_TRUE(connection->busy());
        EXPECT_EQ(connection->message(), c.waiting);
        EXPECT_EQ(connection->messageKind(), Kind::waiting);

        // Two more waiting checks leave the wait running and the connection busy.
        runChecks(2);
        EXPECT_TRUE(connection->checkRunning());
        EXPECT_TRUE(connection->busy());

        // Both are needed: the account must be configured and its latest sign-in must be stored.
        accounts.setConfigured(c.platform, true);
        accounts.setOutcome(c.platform, SignInOutcome::storedOne());
        runChecks(1);
        expectEnded(displayName(c.platform) + QStringLiteral(" connected."), Kind::success);
    }
    // Facebook and Instagram open the browser themselves; LinkedIn's and YouTube's backends do.
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://meta.test/fb")),
                                       QUrl(QStringLiteral("https://meta.test/ig"))}));
}

// Case counts: 0 waiting checks means the first check connects; 59 means the 60th, the last one,
// connects; 60 means every check found it waiting, so the wait times out.
TEST_F(AccountConnectionTest, ChecksEveryThreeSecondsAndTheLastCheckStillCounts) {
    const struct {
        const char* name;
        int checksWaiting;  // checks that still find the sign-in waiting
        QString message;
        Kind kind;
    } cases[] = {
        {"connected on the first check", 0, QStringLiteral("YouTube connected."), Kind::success},
        {"connected on the 60th check", 59, QStringLiteral("YouTube connected."), Kind::success},
        {"never connected", 60, timedOut, Kind::error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accounts.setConfigured(yt, false);
        accounts.setOutcome(yt, SignInOutcome::waitingOne());
        open(yt);
        pressConnect();
        ASSERT_TRUE(connection->checkRunning());
        runChecks(c.checksWaiting);
        // Only the cases that connect switch the account to stored before the next check.
        if (c.checksWaiting < 60) {
            accounts.setConfigured(yt, true);
            accounts.setOutcome(yt, SignInOutcome::storedOne());
            // Nothing is checked before the 3 seconds are up.
            fixture.scheduler.advance(2999ms);
            processEventsFor(20);
            EXPECT_TRUE(connection->checkRunning());
            // This 1 ms completes exactly 3 seconds since the previous check, so the check fires
            // now.
            fixture.scheduler.advance(1ms);
            ASSERT_TRUE(processEventsUntil([&] { return !connection->checkRunning(); }));
        }
        expectEnded(c.message, c.kind);
        // No check is left behind to judge again.
        accounts.setConfigured(yt, false);
        // After the wait has ended, the account is made unconfigured and time well past any check
        // passes; the result must not change.
        runChecksAfterTheEnd();
        expectEnded(c.message, c.kind);
    }
}

// The account is already configured, so configured() alone must not end the wait. Only this
// press's own sign-in counts, and a failed, never-finished or empty outcome ends in an error.
TEST_F(AccountConnectionTest, AReconnectWithStillValidCredentialsWaitsForItsOwnSignIn) {
    const struct {
        const char* name;
        SignInOutcome outcome;
        int checks;
        QString message;
    } cases[] = {
        {"sign-in fails", SignInOutcome::failedWith(QStringLiteral("The code was refused.")), 1,
         QStringLiteral("Authentication failed: The code was refused.")},
        {"sign-in declined in the browser", SignInOutcome::failedWith(userText(InstagramError::signInCancelled())), 1,
         QStringLiteral("Authentication failed: sign-in was cancelled in the browser.")},
        {"sign-in never finishes", SignInOutcome::waitingOne(), 60, timedOut},
        {"sign-in cancelled elsewhere", SignInOutcome(), 60, timedOut},
    };
    for (const Platform platform : accountPlatforms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(rawValue(platform).toStdString() + ": " + c.name);
            accounts.setConfigured(platform, true);
            accounts.setOutcome(platform, {});
            open(platform);
            pressConnect();
            accounts.setOutcome(platform, c.outcome);
            // With checks = 1 this runs no check and the wait is still running; with 60 it runs 59
            // waiting checks. Either way, the next single check ends it.
            runChecks(c.checks - 1);
            EXPECT_TRUE(connection->checkRunning());
            runChecks(1);
            expectEnded(c.message, Kind::error);
            // The old credentials still work: the account stays connected.
            EXPECT_TRUE(accounts.service(platform).configured());
        }
    }
}

// Failures that end the press before any check starts: LinkedIn's and YouTube's backends throw
// from startAuth, and Facebook and Instagram fail on the browser or on the address.
TEST_F(AccountConnectionTest, AConnectThatCannotStartSaysSoAtOnce) {
    const QString noServer = QStringLiteral("Could not start local OAuth server.");
    ON_CALL(*fixture.linkedinBackend, startAuth()).WillByDefault([&] { throw DescribedError(noServer); });
    ON_CALL(*fixture.youtubeBackend, startAuth()).WillByDefault([&] { throw DescribedError(noServer); });
    const struct {
        Platform platform;
        bool addressFails;
        QString message;
    } cases[] = {
        {fb, false, QStringLiteral("Could not open the browser for the sign-in.")},
        {ig, false, QStringLiteral("Could not open the browser for the sign-in.")},
        {fb, true, QStringLiteral("Facebook API error: OAuth not available")},
        {ig, true, QStringLiteral("Could not start authorisation: No address.")},
        {li, false, QStringLiteral("Authentication failed: Could not start local OAuth server.")},
        {yt, false, QStringLiteral("Authentication failed: Could not start local OAuth server.")},
    };
    // The overrides set below stay in force for every later row. This is why the no-browser rows
    // for Facebook and Instagram come before the no-address rows.
    browserOpens = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.platform).toStdString() + (c.addressFails ? ": no address" : ": no browser"));
        if (c.addressFails) {
            // Facebook's backend gives no address and Instagram's throws; each failure has its own
            // message in the table.
            ON_CALL(*fixture.facebookBackend, oauthURL()).WillByDefault(Return(std::nullopt));
            ON_CALL(*fixture.instagramBackend, oauthURL()).WillByDefault([]() -> QUrl {
                throw DescribedError(QStringLiteral("No address."));
            });
        }
        open(c.platform);
        pressConnect();
        expectEnded(c.message, Kind::error);
    }
}

// LinkedIn's backend reporting lastAuthError ends the wait at the next check instead of after all
// 60.
TEST_F(AccountConnectionTest, TheLinkedInSignInErrorEndsTheCheckEarly) {
    accounts.setOutcome(li, SignInOutcome::waitingOne());
    open(li);
    pressConnect();
    runChecks(3);
    ASSERT_TRUE(connection->checkRunning());
    ON_CALL(*fixture.linkedinBackend, lastAuthError()).WillByDefault(Return(QStringLiteral("No authorisation code.")));
    runChecks(1);
    expectEnded(QStringLiteral("Authentication failed: No authorisation code."), Kind::error);
}

// For each platform: leaving view ends a running wait with the timeout message, and coming back
// clears it. A disconnect ends the wait with no message, and a later stored sign-in is ignored.
TEST_F(AccountConnectionTest, LeavingEndsTheCheckAndDisconnectEndsItSilently) {
    for (const Platform platform : accountPlatforms) {
        SCOPED_TRACE(rawValue(platform).toStdString());
        accounts.setConfigured(platform, true);
        accounts.setOutcome(platform, SignInOutcome::waitingOne());
        open(platform);

        pressConnect();
        ASSERT_TRUE(connection->checkRunning());
        // Leaving view ends the wait at once, without waiting for the next check.
        connection->disappeared();
        expectEnded(timedOut, Kind::error);
        connection->appeared();
        EXPECT_EQ(connection->message(), QString());  // coming back clears it

        pressConnect();
        ASSERT_TRUE(connection->checkRunning());
        // The disconnect ends the wait without any message, unlike leaving view.
        connection->disconnectAccount();
        accounts.setConfigured(platform, false);
        expectEnded(QString(), Kind::none);
        // A sign-in that ends after the disconnect changes nothing here.
        accounts.setOutcome(platform, SignInOutcome::storedOne());
        runChecksAfterTheEnd();
        accounts.settle();
        expectEnded(QString(), Kind::none);
        // The late stored outcome did not reconnect the account.
        EXPECT_FALSE(accounts.service(platform).configured());
    }
}

// Three parts: a disconnect during Instagram's pause, a disconnect while Facebook's address is
// still being fetched, and a LinkedIn wait restarted after a disconnect.
TEST_F(AccountConnectionTest, ANewerPressOrDisconnectSupersedesTheOlderOne) {
    // A disconnect during Instagram's pause: its address is never asked for.
    open(ig);
    // Instagram must never be asked for its address. This is verified and cleared right after this
    // part, so the zero-call rule does not carry into the later parts.
    EXPECT_CALL(*fixture.instagramBackend, oauthURL()).Times(0);
    connection->connectAccount();
    connection->disconnectAccount();
    fixture.scheduler.advance(300ms);
    processEventsFor(20);
    expectEnded(QString(), Kind::none);
    ::testing::Mock::VerifyAndClearExpectations(fixture.instagramBackend.get());

    // An answer to a press that came after a disconnect is dropped.
    std::promise<void> release;
    // The Facebook address answer waits on release, so the disconnect below comes before any
    // answer can arrive. The shared_future is copied into the lambda.
    std::shared_future<void> released = release.get_future().share();
    ON_CALL(*fixture.facebookBackend, oauthURL()).WillByDefault([released] {
        released.wait();
        return std::optional<QUrl>(QUrl(QStringLiteral("https://meta.test/late")));
    });
    open(fb);
    connection->connectAccount();
    ASSERT_TRUE(connection->busy());
    connection->disconnectAccount();
    release.set_value();
    processEventsFor(50);
    expectEnded(QString(), Kind::none);
    // The dropped answer opened no browser.
    EXPECT_TRUE(openedUrls.isEmpty());

    // A check stopped by a disconnect counts none of its checks towards the next one.
    accounts.setOutcome(li, SignInOutcome::waitingOne());
    open(li);
    pressConnect();
    // 30 checks run, then a disconnect and a new press. If those 30 still counted, the new wait
    // would time out after 30 more checks instead of running through 59.
    runChecks(30);
    connection->disconnectAccount();
    pressConnect();
    runChecks(59);
    EXPECT_TRUE(connection->checkRunning());
    runChecks(1);
    expectEnded(timedOut, Kind::error);
}

// With an Instagram token stored, Facebook connects through setup() without asking for a sign-in
// address. The found page name, or "unknown" when none is saved, is shown as a success.
TEST_F(AccountConnectionTest, FacebookFindsThePageThroughInstagramWithoutABrowser) {
    fixture.keychain.save(QStringLiteral("ig-token"), KeychainKey::igAccessToken);
    EXPECT_CALL(*fixture.facebookBackend, oauthURL()).Times(0);
    for (const auto& [pageName, expected] :
         {std::pair{QStringLiteral("My Page"), QStringLiteral("Page found: My Page.")},
          std::pair{QString(), QStringLiteral("Page found: unknown.")}}) {
        const QString name = pageName;
        // setup() saves the page name only when one is given; an empty name leaves the key absent.
        ON_CALL(*fixture.facebookBackend, setup()).WillByDefault([this, name] {
            if (!name.isEmpty()) fixture.keychain.save(name, KeychainKey::fbPageName);
        });
        accounts.setConfigured(fb, false);
        // Removes the previous row's page name, so the empty-name row cannot find it.
        fixture.keychain.removeAll({KeychainKey::fbPageName});
        open(fb);
        // Configured only after the opening read, so the tab starts unconnected and the press
        // finds the account set up.
        accounts.setConfigured(fb, true);
        pressConnect();
        expectEnded(expected, Kind::success);
        EXPECT_TRUE(fixture.facebook->configured());
    }
    EXPECT_TRUE(openedUrls.isEmpty());
}

}  // namespace
}  // namespace vellomar::testing
