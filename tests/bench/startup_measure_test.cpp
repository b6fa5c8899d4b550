#include "startup_measure.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>

using namespace vellomar::bench;
using namespace std::chrono_literals;

namespace {

struct Case {
    const char* name;
    const char* script;  // $1: where it writes its process id
    bool announces;
};

// Fake programs standing in for one that shows a window.
const Case cases[] = {
    // The announcement after a while, only with the environment it was given; then it idles.
    {"announces",
     "echo $$ >\"$1\"; sleep 0.05; [ \"$FAKE_MARK\" = set ] && echo 'fake: main window on screen, id 0x1'; exec sleep "
     "60",
     true},
    // Its output arrives in pieces; the announcement counts once whole.
    {"in pieces", "echo $$ >\"$1\"; printf 'fake: main win'; sleep 0.05; echo 'dow on screen'; exec sleep 60", true},
    {"ends without a window", "echo $$ >\"$1\"; echo 'no display'; exit 3", false},
    {"never shows one", "echo $$ >\"$1\"; exec sleep 60", false},
};

}  // namespace

TEST(StartupMeasure, TimesTheFirstFrameReadsTheResidentSizeAndEndsTheProgram) {
    for (const Case& fake : cases) {
        SCOPED_TRACE(fake.name);
        QTemporaryDir folder;
        const std::string pidFile = folder.filePath(QStringLiteral("pid")).toStdString();
        StartupOptions options;
        options.environment = {"FAKE_MARK=set"};
        options.idle = 0ms;
        options.timeout = 2s;
        if (!fake.announces) options.timeout = 300ms;

        const auto started = std::chrono::steady_clock::now();
        const Measure measure = measureStartup({"sh", "-c", fake.script, "fake", pidFile}, options);
        const double elapsed = secondsSince(started);

        EXPECT_EQ(measure.ok, fake.announces);
        if (fake.announces) {
            EXPECT_GE(measure.seconds, 0.05);
            EXPECT_LT(measure.seconds, 2.0);
            EXPECT_GT(measure.peakKiB, 0);
        }
        EXPECT_LT(elapsed, 5.0);  // a silent or vanished program does not hold the bench
        // Ended and reaped, whatever happened.
        QFile pid(QString::fromStdString(pidFile));
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        const pid_t process = pid.readAll().trimmed().toInt();
        ASSERT_GT(process, 0);
        EXPECT_EQ(::kill(process, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST(StartupMeasure, WithoutItsEnvironmentTheFakeShowsNothing) {
    StartupOptions options;
    options.idle = 0ms;
    options.timeout = 300ms;
    QTemporaryDir folder;
    const Measure measure = measureStartup(
        {"sh", "-c", cases[0].script, "fake", folder.filePath(QStringLiteral("pid")).toStdString()}, options);
    EXPECT_FALSE(measure.ok);
}
