/*
 * Tests how DockBadge turns the four platforms' progress into one percentage and label, and when
 * its callback fires. Only platforms that are uploading enter the mean; done, failed and cancelled
 * ones leave it. The live badge is built over the fixture's services and reports each new value
 * through the callback it is given. TrayIcon's symbol and tool tip, which follow the same
 * percentage, are checked alongside.
 */
#include "app/dock_badge.h"
#include "app/tray_icon.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

struct BadgeCase {
    const char* name;
    QList<UploadProgress> progress;  // Instagram, YouTube, Facebook, LinkedIn
    std::optional<int> percent;
    const char* label;
};

const UploadProgress idle = UploadProgress::idle();

UploadProgress at(int percent) { return UploadProgress::uploading(percent, QStringLiteral("Uploading…")); }

}  // namespace

TEST(DockBadge, MeanOfTheUploadingPlatformsOnly) {
    // In "remainder dropped", (80 + 41) / 2 = 60.5 gives 60, so the mean is truncated, not
    // rounded; with nothing uploading there is no percent and the label is empty.
    const QList<BadgeCase> cases = {
        {"none uploading", {idle, idle, idle, idle}, std::nullopt, ""},
        {"one at zero", {idle, at(0), idle, idle}, 0, "0%"},
        {"remainder dropped", {at(80), at(41), idle, idle}, 60, "60%"},
        {"finished platforms leave the mean", {UploadProgress::done(std::nullopt), at(40), idle, idle}, 40, "40%"},
        {"failed and cancelled leave it too",
         {UploadProgress::failed(QStringLiteral("x"), std::nullopt), at(10), UploadProgress::cancelled(), at(30)},
         20,
         "20%"},
        {"all finished",
         {UploadProgress::done(std::nullopt), UploadProgress::cancelled(), idle, idle},
         std::nullopt,
         ""},
    };
    for (const BadgeCase& c : cases) {
        EXPECT_EQ(DockBadge::percent(c.progress), c.percent) << c.name;
        EXPECT_EQ(DockBadge::label(c.percent), QString::fromUtf8(c.label)) << c.name;
    }
}

TEST(DockBadge, FollowsProgressChangesButNotTheInitialValue) {
    WindowFixture fixture;
    fixture.window();
    QList<std::optional<int>> shown;
    DockBadge badge({fixture.instagram.get(), fixture.youtube.get(), fixture.facebook.get(), fixture.linkedin.get()},
                    [&](std::optional<int> percent) { shown.append(percent); });
    // Building the badge over four idle services calls the callback zero times.
    EXPECT_TRUE(shown.isEmpty()) << "no badge at launch";

    fixture.instagram->setProgress(at(80));
    fixture.youtube->setProgress(at(41));
    fixture.instagram->setProgress(UploadProgress::done(std::nullopt));
    fixture.youtube->setProgress(at(40));
    fixture.youtube->setProgress(UploadProgress::done(std::nullopt));
    // Traced: Instagram at 80 alone gives 80; YouTube at 41 joins, (80 + 41) / 2 gives 60;
    // Instagram done leaves 41; YouTube at 40 gives 40; YouTube done leaves nothing uploading, so
    // nullopt. Five changes, five callbacks.
    EXPECT_EQ(shown, (QList<std::optional<int>>{80, 60, 41, 40, std::nullopt}));
    EXPECT_EQ(badge.shown(), std::nullopt);
}

TEST(TrayIcon, ArrowWhileUploadingAndThePercentageInTheToolTip) {
    EXPECT_EQ(TrayIcon::symbolName(true), QStringLiteral("arrow.up.circle.fill"));
    EXPECT_EQ(TrayIcon::symbolName(false), QStringLiteral("camera.on.rectangle.fill"));
    EXPECT_EQ(TrayIcon::toolTip(42), QStringLiteral("Vellomar — uploading 42%"));
    EXPECT_EQ(TrayIcon::toolTip(std::nullopt), QStringLiteral("Vellomar"));
}
