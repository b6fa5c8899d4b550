/*
 * Checks the tray line for one platform: its display name, an em dash, then Idle, Done, Failed or
 * Cancelled, or the percentage while uploading.
 */
#include "window/tray_status.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

TEST(TrayStatus, NamesThePlatformAndItsUploadState) {
    const struct {
        Platform platform;
        UploadProgress progress;
        QString text;
    } cases[] = {
        {Platform::facebook, UploadProgress::idle(), QStringLiteral("Facebook \u2014 Idle")},
        {Platform::instagram, UploadProgress::uploading(0, QStringLiteral("Starting")),
         QStringLiteral("Instagram \u2014 0%")},
        {Platform::instagram, UploadProgress::uploading(42, QStringLiteral("Uploading")),
         QStringLiteral("Instagram \u2014 42%")},
        // Still uploading at 100 %: the platform is finishing, not done.
        {Platform::youtube, UploadProgress::uploading(100, QStringLiteral("Finishing")),
         QStringLiteral("YouTube \u2014 100%")},
        {Platform::facebook, UploadProgress::done(std::nullopt), QStringLiteral("Facebook \u2014 Done")},
        {Platform::youtube, UploadProgress::failed(QStringLiteral("quota"), std::nullopt),
         QStringLiteral("YouTube \u2014 Failed")},
        {Platform::linkedin, UploadProgress::cancelled(), QStringLiteral("LinkedIn \u2014 Cancelled")},
        {Platform::tiktok, UploadProgress::idle(), QStringLiteral("TikTok \u2014 Idle")},
    };
    for (const auto& c : cases) {
        // While uploading, only the percent is shown, and stage text such as "Starting" or
        // "Finishing" is left out. A failure shows no reason, so "quota" does not appear.
        EXPECT_EQ(trayStatusText(c.platform, c.progress), c.text);
    }
}

}  // namespace
}  // namespace vellomar
