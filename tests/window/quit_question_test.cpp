/*
 * Checks how the quit prompt finds the platforms whose upload is still running and how it words
 * the warning that quitting cancels them.
 */
#include "window/quit_question.h"

#include <QHash>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

TEST(QuitQuestion, RunningPlatformsAreThoseUploadingInTheTraysOrder) {
    const UploadProgress uploading = UploadProgress::uploading(10, QStringLiteral("Uploading"));
    const struct {
        QHash<Platform, UploadProgress> progress;
        QList<Platform> running;
    } cases[] = {
        {{}, {}},
        // Finished, failed and cancelled uploads no longer run.
        {{{fb, UploadProgress::done(std::nullopt)},
          {ig, UploadProgress::failed(QStringLiteral("x"), std::nullopt)},
          {li, UploadProgress::cancelled()}},
         {}},
        {{{yt, uploading}, {fb, uploading}, {ig, UploadProgress::done(std::nullopt)}}, {fb, yt}},
        {{{yt, uploading}, {li, uploading}, {ig, uploading}, {fb, uploading}}, {fb, ig, li, yt}},
    };
    for (const auto& c : cases) {
        std::size_t asked = 0;
        // The callback answers from the case's hash, and any platform missing from it reads as
        // idle. The result follows the tray's order, not the hash order: YouTube and Facebook both
        // uploading come back as Facebook, YouTube.
        EXPECT_EQ(QuitQuestion::runningPlatforms([&](Platform platform) {
                      ++asked;
                      return c.progress.value(platform, UploadProgress::idle());
                  }),
                  c.running);
        // The callback is asked once per platform, even when nothing is running.
        EXPECT_EQ(asked, allPlatforms().size());
    }
}

TEST(QuitQuestion, ExplanationNamesEveryRunningPlatform) {
    const struct {
        QList<Platform> running;
        QString text;
    } cases[] = {
        {{yt}, QStringLiteral("YouTube is still uploading. Quitting now cancels this upload.")},
        {{fb, yt}, QStringLiteral("Facebook and YouTube are still uploading. Quitting now cancels these uploads.")},
        {{fb, ig, li, yt},
         QStringLiteral("Facebook, Instagram, LinkedIn and YouTube are still uploading. Quitting now cancels "
                        "these uploads.")},
        {{tt}, QStringLiteral("TikTok is still uploading. Quitting now cancels this upload.")},
    };
    for (const auto& c : cases) {
        // One platform gets a singular sentence and two are joined with "and". More get commas and
        // a final "and" with no serial comma.
        EXPECT_EQ(QuitQuestion::explanation(c.running), c.text);
    }
}

}  // namespace
}  // namespace vellomar
