// Start-up: from starting the program to the first frame of its main window
// on screen, for vellomar and, as the reference, a bare Qt Widgets window of
// the same size (minimal_window), one after the other in every round. Each
// round starts both once with a fresh, empty home and once with a warm one
// (a home each has started in before, its files in the page cache). The
// memory columns hold the resident size after the program idled.
//
//   startup_bench [--rounds N, default 3] [--idle SECONDS, default 5]
//
// Needs a display (scripts/run-benches starts it under Xvfb on a private
// session bus with a keyring); without one it says so and skips the rows.

#include "bench_measure.h"
#include "startup_measure.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace vellomar::bench;

namespace {

// A home of its own for one program: the folders it keeps its state in.
std::vector<std::string> homeIn(const QString& folder) {
    QDir().mkpath(folder);
    const std::string home = folder.toStdString();
    return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_CACHE_HOME=" + home + "/.cache"};
}

struct Program {
    std::string path;
    std::string name;
};

Measure start(const Program& program, const std::vector<std::string>& home, std::chrono::milliseconds idle,
              const QString& errorLog) {
    StartupOptions options;
    options.environment = home;
    // A real X window, and the announcement of its first frame.
    options.environment.push_back("QT_QPA_PLATFORM=xcb");
    options.environment.push_back("VELLOMAR_ANNOUNCE_WINDOW=1");
    options.idle = idle;
    options.errorLog = errorLog.toStdString();
    const Measure measure = measureStartup({program.path}, options);
    if (!measure.ok)
        std::fprintf(stderr, "%s showed no window; its messages: %s\n", program.name.c_str(), qPrintable(errorLog));
    return measure;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = takeRounds(argc, argv);
    const std::chrono::milliseconds idle(
        static_cast<long>(std::atof(takeOption(argc, argv, "idle", "5").c_str()) * 1000));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::printf("%-40s skipped: no display\n", "Start-up");
        return 0;
    }
    const Program app{VELLOMAR_APP_EXECUTABLE, "vellomar"};
    const Program reference{VELLOMAR_MINIMAL_WINDOW_EXECUTABLE, "minimal_window"};

    QTemporaryDir work(benchFolder() + QStringLiteral("/startup-bench-XXXXXX"));
    const QString errorLog = work.filePath(QStringLiteral("messages.log"));
    const std::vector<std::string> appWarm = homeIn(work.filePath(QStringLiteral("warm/vellomar")));
    const std::vector<std::string> referenceWarm = homeIn(work.filePath(QStringLiteral("warm/minimal")));
    // The first start makes the warm homes' files and brings both programs into the page cache.
    start(app, appWarm, std::chrono::milliseconds(0), errorLog);
    start(reference, referenceWarm, std::chrono::milliseconds(0), errorLog);

    Rounds fresh;
    Rounds warm;
    for (int round = 0; round < rounds; ++round) {
        const QString freshFolder = work.filePath(QStringLiteral("fresh-%1/").arg(round));
        fresh.measure(
            [&] { return start(app, homeIn(freshFolder + QStringLiteral("vellomar")), idle, errorLog); },
            [&] { return start(reference, homeIn(freshFolder + QStringLiteral("minimal")), idle, errorLog); });
        warm.measure([&] { return start(app, appWarm, idle, errorLog); },
                     [&] { return start(reference, referenceWarm, idle, errorLog); });
    }
    printRow("Start-up, fresh home", fresh);
    printRow("Start-up, warm", warm);
    printNote(QStringLiteral("start-up: exec to the main window's first frame; reference: a bare Qt Widgets 800x600 "
                             "window; memory: resident size after %1 s idle")
                  .arg(idle.count() / 1000.0)
                  .toStdString());
    return fresh.ok() && warm.ok() ? 0 : 1;
}
