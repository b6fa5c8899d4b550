// The upload history panel over a history of N recorded batches (100,000
// unless given), next to the same panel over an empty history. Panels open
// inside a window already on screen, as in the main window's main area.
//
// The table row: opening the panel to its first paint, N rounds of ours and
// the empty one alternating, each side's memory above the loaded store in the
// peak columns. Notes under it: the first opening in this fresh process (fonts
// and glyphs still to load), every page of a scroll to the last card, one
// batch recorded while the panel is open, and the statistics panel's opening;
// each by the wall clock and by the window thread's own processor time.
//
//   panels_benchmark [events] [--rounds N]

#include "bench_measure.h"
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
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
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

// A history database in `folder` holding `count` synthetic batches; the reason when that failed.
std::optional<QString> seed(const QString& folder, int count) {
    StoreDatabase database(folder, UploadEventTable::names(), UploadEventTable::migrator());
    const QList<UploadEvent> history = syntheticHistory(count);
    return database.write(
        [&history](SqliteConnection& connection) { UploadEventTable::records().insertAll(connection, history); });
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

Figure median(std::vector<Figure> values) {
    if (values.empty()) return {};
    const auto middle = [&values](double Figure::*clock) {
        std::vector<double> times;
        for (const Figure& value : values) times.push_back(value.*clock);
        std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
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

QString written(const Figure& figure) {
    return QStringLiteral("%1 ms (window thread %2 ms)").arg(figure.wall, 0, 'f', 1).arg(figure.cpu, 0, 'f', 1);
}

void note(const QString& text) { bench::printNote(text.toStdString()); }

// The store's full re-read on every change frees some millions of small blocks;
// the allocator merges them on the next large free, wherever that happens.
// That is the store's cost: merge them here, outside the panel's figures.
void mergeFreedMemory() { malloc_trim(0); }

// What the event loop does after a change, as one frame: handle what was
// posted (layouts, queued calls), paint the window once, let dropped cards go.
// The platform's own update timer is left out, or a frame could paint twice.
void settle(QWidget& window) {
    QCoreApplication::sendPostedEvents();
    window.repaint();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A history panel opened in the window: how long to show it and to its first
// paint, and how much the process grew meanwhile.
struct Opened {
    std::unique_ptr<HistoryPanel> panel;
    Figure painted;
    long residentBefore = 0;
    long grownKiB = 0;
};

Opened openHistory(QWidget& window, const UiEnvironment& environment) {
    settle(window);
    mergeFreedMemory();
    Opened opened;
    opened.residentBefore = residentKiB();
    bench::resetPeak();
    Stopwatch watch;
    opened.panel = std::make_unique<HistoryPanel>(environment, &window);
    opened.panel->resize(window.size());
    opened.panel->show();
    settle(window);
    opened.painted = taken(watch);
    opened.grownKiB = bench::peakKiB() - opened.residentBefore;
    return opened;
}

bench::Measure measured(const Opened& opened) {
    return {opened.painted.wall / 1000, std::max(1L, opened.grownKiB), opened.panel->list() != nullptr};
}

// Scrolls page by page until the last card is in view at the bottom: each step's time.
std::vector<Figure> scrollToTheEnd(QWidget& window, HistoryPanel& panel, int count) {
    CardListView& list = *panel.list();
    QScrollBar* bar = list.verticalScrollBar();
    std::vector<Figure> steps;
    while (count > 0 && !(list.cardAt(count - 1) && bar->value() == bar->maximum())) {
        Stopwatch watch;
        bar->setValue(bar->value() + bar->pageStep());
        settle(window);
        steps.push_back(taken(watch));
    }
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = bench::takeRounds(argc, argv);
    const int count = argc > 1 ? std::max(0, QString::fromLocal8Bit(argv[1]).toInt()) : defaultEvents;
    motion::setScale(0);
    QTemporaryDir dir;
    if (const std::optional<QString> failure = seed(dir.path(), count)) {
        std::fprintf(stderr, "seeding failed: %s\n", qPrintable(*failure));
        return 1;
    }
    UploadAnalyticsStore store({dir.path(), nullptr, nullptr, nullptr, StatisticsCalendar::system()});
    UploadAnalyticsStore empty({QString(), nullptr, nullptr, nullptr, StatisticsCalendar::system()});
    UiEnvironment environment;
    environment.history = &store;
    environment.openUrl = [](const QUrl&) { return true; };
    UiEnvironment emptyEnvironment = environment;
    emptyEnvironment.history = &empty;

    // Connected before any panel: a recorded batch's handling by the panel starts here.
    Stopwatch handling;
    QObject::connect(&store, &UploadAnalyticsStore::eventsChanged, [&handling] { handling.start(); });

    QWidget window;
    window.resize(533, 600);
    window.show();
    // On screen: the platform's expose arrives through the event loop.
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    settle(window);

    const Figure firstOpening = openHistory(window, environment).painted;
    bench::Rounds opening;
    std::vector<Figure> ours;
    std::vector<Figure> theirs;
    for (int round = 0; round < rounds; ++round) {
        opening.measure(
            [&] {
                const Opened opened = openHistory(window, environment);
                ours.push_back(opened.painted);
                return measured(opened);
            },
            [&] {
                const Opened opened = openHistory(window, emptyEnvironment);
                theirs.push_back(opened.painted);
                return measured(opened);
            });
    }
    bench::printRow(QStringLiteral("History panel, %1 events: open").arg(count).toStdString(), opening);
    note(
        QStringLiteral("history panel: open to first paint in a window on screen; reference: the same panel over an "
                       "empty history; peaks: what each adds to the process"));
    note(QStringLiteral("open: median %1, empty history %2; first in this process %3")
             .arg(written(median(ours)), written(median(theirs)), written(firstOpening)));

    // The window that has opened it before; scrolled to the end, as after browsing the history.
    Opened opened = openHistory(window, environment);
    const std::vector<Figure> steps = scrollToTheEnd(window, *opened.panel, count);
    const long scrolledKiB = bench::peakKiB() - opened.residentBefore;
    const auto over = [&steps](double Figure::*clock) {
        return std::count_if(steps.begin(), steps.end(), [clock](const Figure& step) { return step.*clock > 16; });
    };
    note(QStringLiteral("scroll to the last card: %1 pages, worst step %2, median %3; over 16 ms: %4 by the wall "
                        "clock, %5 of window-thread time")
             .arg(steps.size())
             .arg(written(worst(steps)), written(median(steps)))
             .arg(over(&Figure::wall))
             .arg(over(&Figure::cpu)));
    note(QStringLiteral("memory the panel added by the last card: %1 MiB (over an empty history: %2 MiB)")
             .arg(scrolledKiB / 1024.0, 0, 'f', 1)
             .arg(opening.referencePeakKiB() / 1024.0, 0, 'f', 1));

    // A batch finishes while the panel shows the end of the list. The panel's part: its
    // handling of the store's new list, then the paint that follows.
    Figure handled;
    std::vector<Figure> whole;
    std::vector<Figure> panelsPart;
    {
        // Connected after the panel's model: the end of the panel's handling.
        const QMetaObject::Connection end = QObject::connect(&store, &UploadAnalyticsStore::eventsChanged,
                                                             [&handling, &handled] { handled = taken(handling); });
        for (int i = 0; i < recordings; ++i) {
            const UploadEvent batch = syntheticHistory(1).first();
            Stopwatch watch;
            if (const std::optional<QString> failure = store.record(batch)) {
                std::fprintf(stderr, "record failed: %s\n", qPrintable(*failure));
                return 1;
            }
            mergeFreedMemory();
            Stopwatch painting;
            settle(window);
            whole.push_back(taken(watch));
            const Figure painted = taken(painting);
            panelsPart.push_back({handled.wall + painted.wall, handled.cpu + painted.cpu});
        }
        QObject::disconnect(end);
    }
    note(QStringLiteral("record a batch with the panel open: the panel's part %1; with the store's write and "
                        "read-back %2 (median of %3)")
             .arg(written(median(panelsPart)), written(median(whole)))
             .arg(recordings));
    opened.panel.reset();

    Stopwatch statistics;
    StatsPanel stats(environment, &window);
    stats.resize(window.size());
    stats.show();
    settle(window);
    note(QStringLiteral("statistics panel, %1 events: open to first paint %2")
             .arg(count)
             .arg(written(taken(statistics))));
    return opening.ok() ? 0 : 1;
}
