/*
 * Pins the numbers UploadTimeouts derives from a file's size: monitoring budgets in seconds, the
 * sentence shown when a budget runs out, poll attempt counts for Instagram and LinkedIn, and the
 * size read from disk.
 */
#include "core/upload_timeouts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

namespace {
constexpr std::int64_t MB = 1048576;
}

TEST(UploadTimeouts, MonitoringBudgets) {
    struct Case {
        std::int64_t bytes;
        double budget;
        double linkedIn;
    };
    // Budgets hold at 300 s, or 900 s for LinkedIn, up to 250 MB and then rise by 0.55 s per MB
    // (250 MB more adds 137.5 s) and by 0.8 s per MB for LinkedIn. The general budget stops at its
    // 1024 MB value of 725.7 s; LinkedIn's reaches 1800 s at 1375 MB and stays there. Negative
    // sizes act like zero.
    const Case cases[] = {
        {-5, 300, 900},
        {0, 300, 900},
        {250 * MB, 300, 900},
        {500 * MB, 437.5, 1100},
        {1024 * MB, 725.7, 1519.2},
        {1375 * MB, 725.7, 1800},
        {2000 * MB, 725.7, 1800},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(UploadTimeouts::uploadTimeoutSeconds(c.bytes), c.budget, 1e-9) << c.bytes;
        EXPECT_NEAR(UploadTimeouts::linkedInUploadTimeoutSeconds(c.bytes), c.linkedIn, 1e-9) << c.bytes;
    }
    // One byte past 250 MB already lifts both budgets, so the floor ends exactly at 250 MB.
    EXPECT_GT(UploadTimeouts::uploadTimeoutSeconds(250 * MB + 1), 300.0);
    EXPECT_GT(UploadTimeouts::linkedInUploadTimeoutSeconds(250 * MB + 1), 900.0);
}

TEST(UploadTimeouts, TimeoutSentence) {
    struct Case {
        double seconds;
        const char* sentence;
    };
    // Seconds round up to whole minutes, with at least one: 60.5 s gives 2, 725.7 s is about 12.1
    // minutes and gives 13, and 1100 s is about 18.3 and gives 19; only a count of 1 takes the
    // singular.
    const Case cases[] = {
        {0, "Upload timed out after 1 minute."},      {60, "Upload timed out after 1 minute."},
        {60.5, "Upload timed out after 2 minutes."},  {120, "Upload timed out after 2 minutes."},
        {300, "Upload timed out after 5 minutes."},   {725.7, "Upload timed out after 13 minutes."},
        {900, "Upload timed out after 15 minutes."},  {1100, "Upload timed out after 19 minutes."},
        {1800, "Upload timed out after 30 minutes."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UploadTimeouts::timeoutMessage(c.seconds), QString::fromUtf8(c.sentence)) << c.seconds;
    }
}

TEST(UploadTimeouts, AttemptCounts) {
    // Instagram's count is 24 for 250 MB or less, 35 at 500 MB, and stops growing at 58 from 1024
    // MB.
    EXPECT_EQ(UploadTimeouts::instagramProcessingPollAttempts(0), 24);
    EXPECT_EQ(UploadTimeouts::instagramProcessingPollAttempts(250 * MB), 24);
    EXPECT_EQ(UploadTimeouts::instagramProcessingPollAttempts(500 * MB), 35);
    EXPECT_EQ(UploadTimeouts::instagramProcessingPollAttempts(1024 * MB), 58);
    EXPECT_EQ(UploadTimeouts::instagramProcessingPollAttempts(10000 * MB), 58);

    // LinkedIn's count depends on both arguments: with 2 as the second, it goes from 90 at 300 MB
    // to 95 at 350 MB and stops at 150; zero bytes with 10 gives 30.
    EXPECT_EQ(UploadTimeouts::linkedInWaitingUploadMaxAttempts(300 * MB, 2), 90);
    EXPECT_EQ(UploadTimeouts::linkedInWaitingUploadMaxAttempts(350 * MB, 2), 95);
    EXPECT_EQ(UploadTimeouts::linkedInWaitingUploadMaxAttempts(900 * MB, 2), 150);
    EXPECT_EQ(UploadTimeouts::linkedInWaitingUploadMaxAttempts(5000 * MB, 2), 150);
    EXPECT_EQ(UploadTimeouts::linkedInWaitingUploadMaxAttempts(0, 10), 30);
}

TEST(UploadTimeouts, FileSizeIsZeroWhenUnreadable) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'v'));
    file.close();
    // The written size comes back exactly; a missing file and a non-local URL both give 0 instead
    // of an error.
    EXPECT_EQ(UploadTimeouts::fileSize(QUrl::fromLocalFile(path)), 1234);
    EXPECT_EQ(UploadTimeouts::fileSize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing")))), 0);
    EXPECT_EQ(UploadTimeouts::fileSize(QUrl(QStringLiteral("https://example.com/a.mp4"))), 0);
}
