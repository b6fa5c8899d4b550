// Times the upload history and statistics panels over 5,000 recorded batches:
// opening each panel, and scrolling the history to its last card.

#include "stores/store_database.h"
#include "stores/upload_analytics_store.h"
#include "stores/upload_event_table.h"
#include "ui/look/motion.h"
#include "ui/panels/card_column.h"
#include "ui/panels/history_panel.h"
#include "ui/panels/stats_panel.h"
#include "ui/ui_environment.h"
#include "window/content_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace vellomar;

namespace {

constexpr int eventCount = 5000;

QList<UploadEvent> syntheticHistory() {
    const QStringList platforms{"facebook", "instagram", "linkedin", "youtube"};
    const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    QList<UploadEvent> events;
    for (int i = 0; i < eventCount; ++i) {
        UploadEvent e;
        e.date = start.addSecs(qint64(i) * 3600);
        e.platforms = platforms.mid(i % 3, 2);
        if (i % 7 == 0) {
            e.failedPlatforms = {e.platforms.first()};
            e.youtubeError = QStringLiteral("The server answered 500 — try again later.");
        }
        e.videoTitle = QStringLiteral("holiday clip %1").arg(i);
        e.youtubeURL = QStringLiteral("https://youtu.be/%1").arg(i);
        e.instagramURL = QStringLiteral("https://www.instagram.com/reel/%1/").arg(i);
        e.facebookURL = QStringLiteral("https://www.facebook.com/reel/%1").arg(1000000 + i);
        events.append(std::move(e));
    }
    return events;
}

double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// A history database in `folder` holding the synthetic history; the reason when that failed.
std::optional<QString> seed(const QString& folder) {
    StoreDatabase database(folder, UploadEventTable::names(), UploadEventTable::migrator());
    const QList<UploadEvent> history = syntheticHistory();
    return database.write(
        [&history](SqliteConnection& connection) { UploadEventTable::records().insertAll(connection, history); });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    motion::setScale(0);
    QTemporaryDir dir;
    if (const std::optional<QString> failure = seed(dir.path())) {
        std::fprintf(stderr, "seeding failed: %s\n", qPrintable(*failure));
        return 1;
    }
    UploadAnalyticsStore store({dir.path(), nullptr, nullptr, nullptr, StatisticsCalendar::system()});

    UiEnvironment environment;
    environment.history = &store;
    environment.openUrl = [](const QUrl&) { return true; };

    QElapsedTimer timer;
    timer.start();
    {
        HistoryPanel panel(environment);
        panel.resize(533, 600);
        panel.show();
        QApplication::processEvents();
        std::printf("history panel, %d events: open and first paint   %8.2f ms  (%d cards built)\n", eventCount,
                    milliseconds(timer), panel.cards()->builtCount());

        auto* scroller = panel.findChild<QScrollArea*>();
        timer.start();
        int steps = 0;
        while (panel.cards()->builtCount() < eventCount) {
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
            QApplication::processEvents();
            ++steps;
        }
        std::printf("history panel: scroll to the last card          %8.2f ms  (%d steps, %d cards)\n",
                    milliseconds(timer), steps, panel.cards()->builtCount());

        timer.start();
        store.deleteAll();
        QApplication::processEvents();
        std::printf("history panel: clear with all cards built       %8.2f ms\n", milliseconds(timer));
    }

    {
        QTemporaryDir again;
        seed(again.path());
        UploadAnalyticsStore full({again.path(), nullptr, nullptr, nullptr, StatisticsCalendar::system()});
        environment.history = &full;
        timer.start();
        StatsPanel stats(environment);
        stats.resize(533, 600);
        stats.show();
        QApplication::processEvents();
        std::printf("statistics panel, %d events: open and paint     %8.2f ms\n", eventCount, milliseconds(timer));
    }
    return 0;
}
