// Times the upload history at 100,000 events: opening and migrating the file,
// one record() with its re-read, and one statistics snapshot.

#include "stores/store_database.h"
#include "stores/upload_analytics_store.h"
#include "stores/upload_event_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>

using namespace vellomar;

namespace {

constexpr int eventCount = 100000;

// The fixed seed gives every run the same history. Each event lies 900 s after the previous slot
// plus under 600 s of jitter, so dates rise strictly: for example, i = 2 lands between 1800 and
// 2399 s after the start.
QList<UploadEvent> syntheticHistory() {
    std::mt19937 random(20240515);
    const QStringList platforms{"facebook", "instagram", "linkedin", "youtube"};
    const QStringList tagModes{"none", "custom_only", "mixed", "default_only"};
    const QDateTime start = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    QList<UploadEvent> events;
    events.reserve(eventCount);
    for (int i = 0; i < eventCount; ++i) {
        UploadEvent e;
        e.date = start.addSecs(qint64(i) * 900 + random() % 600);
        for (const QString& platform : platforms) {
            // Each platform is taken with even odds, so about one event in sixteen draws none and
            // gets youtube below.
            if (random() % 2) {
                e.platforms.append(platform);
            }
        }
        if (e.platforms.isEmpty()) {
            e.platforms.append(QStringLiteral("youtube"));
        }
        // About one event in ten fails on its first platform.
        if (random() % 10 == 0) {
            e.failedPlatforms.append(e.platforms.first());
            e.youtubeError = QStringLiteral("The server answered 500 — try again later.");
        }
        // The tag count ranges from 0 to 11, and the caption, title and description lengths are
        // drawn below their own bounds.
        e.tagCount = random() % 12;
        e.tagsMode = tagModes[random() % tagModes.size()];
        e.hasCaption = random() % 2;
        e.videoTitle = QStringLiteral("holiday clip %1").arg(i);
        e.youtubeURL = QStringLiteral("https://youtu.be/%1").arg(i);
        e.facebookURL = QStringLiteral("https://www.facebook.com/reel/%1").arg(1000000 + i);
        e.titleLength = random() % 100;
        e.captionLength = random() % 2200;
        e.descriptionLength = random() % 5000;
        events.append(std::move(e));
    }
    return events;
}

// nsecsElapsed keeps the fractions of a millisecond.
double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The folder is removed with the QTemporaryDir at the end of main, or at an early return.
    QTemporaryDir dir;
    const QList<UploadEvent> history = syntheticHistory();
    QElapsedTimer timer;

    timer.start();
    // The timing covers constructing the database over an empty folder.
    auto fresh = std::make_unique<StoreDatabase>(dir.path(), UploadEventTable::names(), UploadEventTable::migrator());
    std::printf("open, check and migrate a new file (v1..v9): %8.2f ms\n", milliseconds(timer));

    timer.start();
    // write returns a message only on failure. All the events go in through one insertAll.
    if (const std::optional<QString> failure = fresh->write(
            [&history](SqliteConnection& connection) { UploadEventTable::records().insertAll(connection, history); })) {
        std::fprintf(stderr, "seeding failed: %s\n", qPrintable(*failure));
        return 1;
    }
    std::printf("insert %d events in one transaction:     %8.2f ms\n", eventCount, milliseconds(timer));
    // The database is closed here, so the next timing opens the now-filled file from scratch.
    fresh.reset();

    timer.start();
    auto reopened =
        std::make_unique<StoreDatabase>(dir.path(), UploadEventTable::names(), UploadEventTable::migrator());
    std::printf("open, check and migrate the %d-event file: %8.2f ms\n", eventCount, milliseconds(timer));
    reopened.reset();

    timer.start();
    // This timing covers constructing the store, and the events it then holds are printed as a
    // check.
    UploadAnalyticsStore store({dir.path(), nullptr, nullptr, nullptr, StatisticsCalendar::system()});
    std::printf("store start (open, migrate, first read):     %8.2f ms  (%lld events)\n", milliseconds(timer),
                static_cast<long long>(store.events().size()));

    constexpr int records = 10;
    timer.start();
    // Ten calls run under one timer, and the total is divided by ten.
    for (int i = 0; i < records; ++i) {
        if (const std::optional<QString> failure = store.record(history[i])) {
            std::fprintf(stderr, "record failed: %s\n", qPrintable(*failure));
            return 1;
        }
    }
    std::printf("one record() with its re-read (mean of %d):  %8.2f ms\n", records, milliseconds(timer) / records);

    constexpr int snapshots = 20;
    timer.start();
    int total = 0;
    for (int i = 0; i < snapshots; ++i) {
        // The results are summed so that each compute is used. With no record() in between, each
        // pass sees the same events, so dividing the sum by 20 prints one snapshot's count.
        total += UploadStatistics::compute(store.events(), StatisticsCalendar::system()).totalPlatformUploads;
    }
    std::printf("one statistics snapshot (mean of %d):        %8.2f ms  (%d platform uploads)\n", snapshots,
                milliseconds(timer) / snapshots, total / snapshots);
    return 0;
}
