#include "window_fixture.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using testing::WindowFixture;
using ::testing::Return;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

TEST(ContentViewSelectionTest, DropsEveryPlatformWhoseAccountIsNotConnected) {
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
        WindowFixture fixture;
        if (c.instagram) {
            fixture.keychain.save(QStringLiteral("token"), KeychainKey::igAccessToken);
            fixture.keychain.save(QStringLiteral("id"), KeychainKey::igBusinessId);
        }
        ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault(Return(c.facebook));
        ON_CALL(*fixture.linkedinBackend, isConfigured()).WillByDefault(Return(c.linkedin));
        fixture.form().setSelectedPlatforms(c.before);

        testing::settled(fixture.window().deselectUnconfiguredPlatforms());
        EXPECT_EQ(fixture.form().selectedPlatforms(), c.after);
    }
}

TEST(ContentViewSelectionTest, RunsAgainWhenAConnectionChangesAfterTheWindowIsShown) {
    WindowFixture fixture;
    ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault(Return(true));
    fixture.form().setSelectedPlatforms({fb, yt});
    fixture.window().contentShown();
    ASSERT_TRUE(testing::processEventsUntil([&] { return fixture.facebook->configured(); }));
    EXPECT_EQ(fixture.form().selectedPlatforms(), (QList<Platform>{fb, yt}));

    // Disconnecting Facebook removes it; connecting again does not bring it back.
    ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault(Return(false));
    testing::settled(fixture.facebook->refreshConfigured());
    ASSERT_TRUE(testing::processEventsUntil([&] { return !fixture.form().isSelected(fb); }));
    ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault(Return(true));
    testing::settled(fixture.facebook->refreshConfigured());
    testing::processEventsFor(50);
    EXPECT_EQ(fixture.form().selectedPlatforms(), QList<Platform>{yt});
}

}  // namespace
}  // namespace vellomar
