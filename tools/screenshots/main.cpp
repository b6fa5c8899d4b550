/*
 * Parses the command line, isolates the process in a private home, starts an offscreen application
 * with the theme applied, then plays each scene on a fresh stage. For each scene it saves a
 * settled, framed grab of the window the scene answers as OUTPUT_DIR/<name>.png. A scene's window
 * belongs to its stage, so the picture is taken before that stage goes out of scope at the end of
 * the iteration. The exit status is 2 for bad usage, 1 when setup fails or any picture cannot be
 * written, and 0 otherwise.
 */
#include "core/fake_backends.h"
#include "platform/build_info.h"
#include "private_environment.h"
#include "scenes.h"
#include "screenshot_stage.h"
#include "ui/look/theme.h"
#include "window_frame.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The window once it stops changing: background checks, queued layout passes
// and late replies all land before the picture is taken, however busy the machine.
QImage stillPicture(QWidget& window) {
    // At most 20 rounds of 100 milliseconds, so a window that never settles costs about two
    // seconds before its last grab is kept.
    constexpr int rounds = 20;
    QImage previous = vellomar::framedGrab(window);
    for (int round = 0; round < rounds; ++round) {
        vellomar::testing::processEventsFor(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QImage next = vellomar::framedGrab(window);
        // Two equal grabs in a row, compared pixel by pixel, count as still.
        if (next == previous) return next;
        previous = std::move(next);
    }
    std::fprintf(stderr, "screenshots: %s kept changing; taking it as it is\n", qPrintable(window.objectName()));
    return previous;
}

}  // namespace

// Renders the main window, its side panels and the settings window in their
// main states to one PNG each, offscreen, over fake backends.
//   vellomar_screenshots [--video CLIP] OUTPUT_DIR   writes the pictures
//   vellomar_screenshots --list                      prints their file names
int main(int argc, char** argv) {
    using namespace vellomar;
    std::optional<QString> video;
    QString output;
    for (int index = 1; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        // --list answers at once wherever it appears, and ignores anything else given.
        if (argument == QLatin1String("--list")) {
            for (const Scene& scene : scenes()) std::printf("%s.png\n", qPrintable(scene.name));
            return 0;
        }
        if (argument == QLatin1String("--video") && index + 1 < argc) {
            video = QFileInfo(QString::fromLocal8Bit(argv[++index])).absoluteFilePath();
        } else if (!argument.startsWith(QLatin1Char('-')) && output.isEmpty()) {
            output = argument;
        } else {
            std::fprintf(stderr, "usage: %s [--video CLIP] OUTPUT_DIR | --list\n", argv[0]);
            return 2;
        }
    }
    if (output.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--video CLIP] OUTPUT_DIR | --list\n", argv[0]);
        return 2;
    }
    output = QFileInfo(output).absoluteFilePath();

    // Must come before the QApplication below, which reads the platform and environment variables
    // this sets when it is constructed.
    PrivateEnvironment isolated;
    if (!isolated.isValid()) {
        std::fprintf(stderr, "screenshots: no temporary folder for the private home\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellomar"));
    QApplication::setApplicationName(QStringLiteral("Vellomar"));
    QApplication::setApplicationVersion(build_info::version());
    theme::apply(application);
    // Missing fonts only warn; the pictures are still written.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")) || theme::displayFontFamily().isEmpty()) {
        std::fprintf(stderr,
                     "screenshots: the theme's fonts are missing (scripts/install-deps installs them); "
                     "the pictures will not look like the application\n");
    }
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(output));
        return 1;
    }

    int failures = 0;
    for (const Scene& scene : scenes()) {
        auto stage = std::make_unique<ScreenshotStage>(video);
        const QString path = output + QLatin1Char('/') + scene.name + QStringLiteral(".png");
        if (stillPicture(scene.play(*stage)).save(path, "PNG")) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
            ++failures;
        }
        // Each path is flushed as soon as it is written, so a caller reading standard output sees
        // progress scene by scene.
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
