/*
 * Tests that the window drops selected platforms whose accounts are not connected, both on demand
 * and when a connection state changes after the window is shown. Connection is arranged by
 * keychain entries for Instagram and by mocked `isConfigured()` results for the Facebook and
 * LinkedIn backends. Asynchronous work is awaited with the fixture's `settled` and
 * event-processing helpers before the form's selection is checked.
 */
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace vellomar {
namespace {

using ::testing::Return;
using testing::WindowFixture;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

TEST(ContentViewSelectionTest, DropsEveryPlatformWhoseAccountIsNotConnected) {
    // Each case sets which accounts are connected and gives the selection before and after the
    // check; YouTube survives every case and TikTok none.
    const struct {
        bool instagram, facebook, linkedin;
        QList<Platform> before, after;
    } cases[] = {
        {false, false, false, {fb, ig, li, yt, tt}, {yt}},
        {true, false, false, {fb, ig, li, yt, tt}, {ig, yt}},
        {true, true, true, {fb, ig, li, tt}, {fb, ig, li}},
        {false, true, false, {}, {}},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, so no connection state or selection carries over between
        // cases.
        WindowFixture fixture;
        if (c.instagram) {
            // Instagram counts as connected only with both the access token and the business ID in
            // the keychain.
            fixture.keychain.save(QStringLiteral("token"), KeychainKey::igAccessToken);
            fixture.keychain.save(QStringLiteral("id"), KeychainKey::igBusinessId);
        }
        ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault(Return(c.facebook));
        ON_CALL(*fixture.linkedinBackend, isConfigured()).WillByDefault(Return(c.linkedin));
        fixture.form().setSelectedPlatforms(c.before);

        // Waits until the asynchronous deselection has finished before reading the selection.
        testing::settled(fixture.window().deselectUnconfiguredPlatforms());
        EXPECT_EQ(fixture.form().selectedPlatforms(), c.after);
    }
}

TEST(ContentViewSelectionTest, RunsAgainWhenAConnectionChangesAfterTheWindowIsShown) {
    // One default action reading a flag: re-setting a mock's default while a refresh still
    // runs on another thread is a data race inside the mocking library.
    std::atomic_bool facebookConnected = true;
    WindowFixture fixture;
    // The default action reads the atomic flag on every call, so the test flips the connection
    // without touching the mock again.
    ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault([&] { return facebookConnected.load(); });
    fixture.form().setSelectedPlatforms({fb, yt});
    fixture.window().contentShown();
    // Waits for the first refresh started by showing the window, so the starting selection is
    // checked only after Facebook is known to be connected.
    ASSERT_TRUE(testing::processEventsUntil([&] { return fixture.facebook->configured(); }));
    EXPECT_EQ(fixture.form().selectedPlatforms(), (QList<Platform>{fb, yt}));

    // Disconnecting Facebook removes it; connecting again does not bring it back.
    facebookConnected = false;
    testing::settled(fixture.facebook->refreshConfigured());
    ASSERT_TRUE(testing::processEventsUntil([&] { return !fixture.form().isSelected(fb); }));
    facebookConnected = true;
    testing::settled(fixture.facebook->refreshConfigured());
    // Gives a wrongful re-selection 50 ms of event processing to show up before the check.
    testing::processEventsFor(50);
    EXPECT_EQ(fixture.form().selectedPlatforms(), QList<Platform>{yt});
}

}  // namespace
}  // namespace vellomar
