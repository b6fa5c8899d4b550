// Times the upload history panel over a history of N recorded batches (the
// first argument, 100,000 unless given): opening it and its first paint,
// every step of scrolling page by page to the last card, what it adds to the
// resident memory, and recording one batch while it is open; then opening the
// statistics panel over the same history. Panels open inside a window that is
// already on screen, as in the main window's main area. The history panel
// opens twice: first in a fresh process (fonts and glyphs still to load), then
// again as it opens once the application has drawn it before; the rest uses
// the second.
//
//   panels_benchmark [events]

#include "bench_measure.h"
#include "platform/sqlite/sqlite_error.h"
#include "stores/store_database.h"
#include "stores/upload_analytics_store.h"
#include "stores/upload_event_table.h"
#include "ui/look/motion.h"
#include "ui/panels/card_list_view.h"
#include "ui/panels/history_panel.h"
#include "ui/panels/stats_panel.h"
#include "ui/ui_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace vellomar;

namespace {

constexpr int defaultEvents = 100000;
constexpr int recordings = 5;

QList<UploadEvent> syntheticHistory(int count) {
    const QStringList platforms{"facebook", "instagram", "linkedin", "youtube"};
    const QDateTime start = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    QList<UploadEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        UploadEvent e;
        e.date = start.addSecs(qint64(i) * 3600);
        e.platforms = platforms.mid(i % 3, 2);
        if (i % 7 == 0) {
            e.failedPlatforms = {e.platforms.first()};
            e.youtubeError = QStringLiteral("The server answered 500 — try again later.");
        }
        // Some batches without a title: cards of more than one height.
        if (i % 5 != 0) e.videoTitle = QStringLiteral("holiday clip %1").arg(i);
        e.youtubeURL = QStringLiteral("https://youtu.be/%1").arg(i);
        e.instagramURL = QStringLiteral("https://www.instagram.com/reel/%1/").arg(i);
        e.facebookURL = QStringLiteral("https://www.facebook.com/reel/%1").arg(1000000 + i);
        events.append(std::move(e));
    }
    return events;
}

bool seed(const QString& folder, int count) {
    StoreDatabase::Opened fresh = StoreDatabase::open(folder, UploadEventTable::fileName, UploadEventTable::migrator());
    try {
        const QList<UploadEvent> history = syntheticHistory(count);
        fresh.database->write(
            [&history](SqliteConnection& connection) { UploadEventTable::records().insertAll(connection, history); });
    } catch (const SqliteError& error) {
        std::fprintf(stderr, "seeding failed: %s\n", error.what());
        return false;
    }
    return true;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall time, and the main thread's own time on a processor: on a busy machine
// the second leaves out the time other processes held the processor.
struct Stopwatch {
    Stopwatch() { start(); }
    void start() {
        wall.start();
        cpuStart = threadMilliseconds();
    }
    double wallMs() const { return milliseconds(wall); }
    double cpuMs() const { return threadMilliseconds() - cpuStart; }

    QElapsedTimer wall;
    double cpuStart = 0;
};

struct Figure {
    double wall = 0;
    double cpu = 0;
};

Figure taken(const Stopwatch& watch) { return {watch.wallMs(), watch.cpuMs()}; }

// The store's full re-read on every change frees some millions of small blocks;
// the allocator merges them on the next large free, wherever that happens.
// That is the store's cost: merge them here, outside the panel's figures.
void mergeFreedMemory() { malloc_trim(0); }

// What the event loop does after a change: handle what was posted, paint the
// window now (the platform would paint it on its next frame), and let dropped
// cards go.
void settle(QWidget& window) {
    QApplication::processEvents();
    window.repaint();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The median and the worst of each clock.
Figure median(std::vector<Figure> values) {
    if (values.empty()) return {};
    const auto middle = [&values](double Figure::*clock) {
        std::vector<double> times;
        for (const Figure& value : values) times.push_back(value.*clock);
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    return {middle(&Figure::wall), middle(&Figure::cpu)};
}

Figure worst(const std::vector<Figure>& values) {
    Figure result;
    for (const Figure& value : values) {
        result.wall = std::max(result.wall, value.wall);
        result.cpu = std::max(result.cpu, value.cpu);
    }
    return result;
}

// One row of scripts/run-benches' table: the wall time in the "ours" column, a
// memory figure in "ours peak", nothing to compare with curl; the main
// thread's own time after the columns.
void printRow(const QString& path, std::optional<Figure> time, long kib = -1) {
    const QString wall = time ? QStringLiteral("%1 ms").arg(time->wall, 0, 'f', 1) : QStringLiteral("—");
    const QString memory = kib >= 0 ? QStringLiteral("%1 MiB").arg(kib / 1024.0, 0, 'f', 1) : QStringLiteral("—");
    const QString cpu = time ? QStringLiteral("  main thread %1 ms").arg(time->cpu, 0, 'f', 1) : QString();
    std::printf("%-44s %9s %9s %7s %11s %11s%s\n", qPrintable(path), qPrintable(wall), "—", "—", qPrintable(memory), "—",
                qPrintable(cpu));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(0, QString::fromLocal8Bit(argv[1]).toInt()) : defaultEvents;
    motion::setScale(0);
    QTemporaryDir dir;
    if (!seed(dir.path(), count)) return 1;
    UploadAnalyticsStore store({dir.path(), nullptr, nullptr, nullptr, StatisticsCalendar::system()});
    UiEnvironment environment;
    environment.history = &store;
    environment.openUrl = [](const QUrl&) { return true; };

    // Connected before the panel: the panel's handling of a new list starts here.
    Stopwatch handling;
    QObject::connect(&store, &UploadAnalyticsStore::eventsChanged, [&handling] { handling.start(); });

    QWidget window;
    window.resize(533, 600);
    window.show();
    settle(window);
    mergeFreedMemory();
    const long before = residentKiB();
    bench::resetPeak();
    const QString name = QStringLiteral("history panel, %1 events").arg(count);
    // Opens the panel in the window and prints how long it took to show and to paint.
    const auto open = [&](const QString& opening, const QString& painting) {
        Stopwatch watch;
        auto panel = std::make_unique<HistoryPanel>(environment, &window);
        panel->resize(window.size());
        panel->show();
        const Figure opened = taken(watch);
        settle(window);
        printRow(opening, opened);
        printRow(painting, taken(watch));
        return panel;
    };
    open(name + QStringLiteral(": first open"), QStringLiteral("  first paint after it")).reset();
    settle(window);
    mergeFreedMemory();
    {
        Stopwatch watch;
        const std::unique_ptr<HistoryPanel> opened = open(QStringLiteral("  open again"), QStringLiteral("  first paint"));
        HistoryPanel& panel = *opened;

        CardListView& list = *panel.list();
        QScrollBar* bar = list.verticalScrollBar();
        std::vector<Figure> steps;
        while (count > 0 && !(list.cardAt(count - 1) && bar->value() == bar->maximum())) {
            watch.start();
            bar->setValue(bar->value() + bar->pageStep());
            settle(window);
            steps.push_back(taken(watch));
        }
        const auto over = [&steps](double Figure::*clock) {
            return std::count_if(steps.begin(), steps.end(), [clock](const Figure& step) { return step.*clock > 16; });
        };
        printRow(QStringLiteral("  worst scroll step of %1 pages").arg(steps.size()), worst(steps));
        printRow(QStringLiteral("  median scroll step"), median(steps));
        std::printf("  (steps over 16 ms: %td by the wall clock, %td of main-thread time)\n", over(&Figure::wall),
                    over(&Figure::cpu));
        // Both openings and the scroll, before a batch is recorded: the store's re-read of
        // its list is the store's memory.
        printRow(QStringLiteral("  memory: the panel's peak"), std::nullopt, bench::peakKiB() - before);

        // Scrolled to the end, as after browsing the history, a batch finishes. The panel's
        // part: its handling of the store's new list, then the paint that follows.
        Figure handled;
        QObject::connect(&store, &UploadAnalyticsStore::eventsChanged, &panel,
                         [&handling, &handled] { handled = taken(handling); });
        std::vector<Figure> whole;
        std::vector<Figure> panelsPart;
        for (int i = 0; i < recordings; ++i) {
            const UploadEvent batch = syntheticHistory(1).first();
            watch.start();
            store.record(batch);
            mergeFreedMemory();
            Stopwatch painting;
            settle(window);
            whole.push_back(taken(watch));
            const Figure painted = taken(painting);
            panelsPart.push_back({handled.wall + painted.wall, handled.cpu + painted.cpu});
        }
        printRow(QStringLiteral("  record a batch: the panel's part"), median(panelsPart));
        printRow(QStringLiteral("  record a batch: store and panel"), median(whole));
        std::printf("  (%d cards built at the end; resident before the panel %.1f MiB)\n", list.builtCount(),
                    before / 1024.0);
    }
    {
        Stopwatch watch;
        StatsPanel stats(environment, &window);
        stats.resize(window.size());
        stats.show();
        settle(window);
        printRow(QStringLiteral("statistics panel, %1 events: open + paint").arg(count), taken(watch));
    }
    return 0;
}
