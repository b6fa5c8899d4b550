#include "app/app_command_line.h"
#include "app/app_environment.h"
#include "app/quit_on_signal.h"
#include "app/single_instance.h"
#include "app/vellomar_app.h"
#include "platform/build_info.h"
#include "ui/look/theme.h"
#include "ui/main_window/main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace {

// How long a quit waits for background work before it leaves without it.
constexpr int backgroundWorkGrace = 2000;

}  // namespace

int main(int argc, char* argv[]) {
    // Read before the application object: --help and --version need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const vellomar::AppCommandLine line = vellomar::AppCommandLine::parse(arguments, vellomar::build_info::version());
    switch (line.outcome) {
    case vellomar::AppCommandLine::Outcome::help:
        std::fputs(qPrintable(line.message), stdout);
        return 0;
    case vellomar::AppCommandLine::Outcome::version:
        std::printf("%s\n", qPrintable(line.message));
        return 0;
    case vellomar::AppCommandLine::Outcome::error:
        std::fprintf(stderr, "vellomar: %s\n", qPrintable(line.message));
        return 2;
    case vellomar::AppCommandLine::Outcome::run:
        break;
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellomar"));
    QApplication::setApplicationName(QStringLiteral("Vellomar"));
    QApplication::setApplicationVersion(vellomar::build_info::version());
    QGuiApplication::setDesktopFileName(QStringLiteral("vellomar"));

    // A second start hands over to the first and ends before opening anything.
    vellomar::SingleInstance instance;
    const vellomar::SingleInstance::Claim claim = instance.claim();
    if (!instance.problem().isEmpty()) {
        std::fprintf(stderr, "vellomar: %s\n", qPrintable(instance.problem()));
    }
    if (claim == vellomar::SingleInstance::Claim::handedOver) {
        return 0;
    }
    if (claim == vellomar::SingleInstance::Claim::failed) {
        return 1;
    }

    vellomar::theme::applyLook(application);
    // Signals arrive through the event loop, so the application exists by the time one is handled.
    vellomar::VellomarApp* running = nullptr;
    vellomar::QuitOnSignal quitOnSignal([&running] {
        if (running) {
            running->quitWithoutAsking();
        } else {
            QCoreApplication::exit(0);
        }
    });
    int status = 0;
    {
        vellomar::VellomarApp app;
        running = &app;
        QObject::connect(&instance, &vellomar::SingleInstance::activationRequested, &app,
                         &vellomar::VellomarApp::showMainWindow);
        for (const QString& warning : app.environment().deploymentWarnings()) {
            std::fprintf(stderr, "vellomar: %s\n", qPrintable(warning));
        }
        // For scripts that start the program and wait for its window.
        if (qEnvironmentVariableIsSet("VELLOMAR_ANNOUNCE_WINDOW")) {
            QObject::connect(&app, &vellomar::VellomarApp::mainWindowExposed, &app, [&app] {
                std::printf("vellomar: main window on screen, id 0x%llx\n",
                            static_cast<unsigned long long>(app.mainWindow().winId()));
                std::fflush(stdout);
            });
        }
        app.start();
        status = QApplication::exec();
        running = nullptr;
    }
    // The windows, services and stores are gone. Work still on the thread pool (a
    // keyring call that has not answered) holds its own share of what it uses, but
    // the application object would wait for it without end: past a short grace, leave.
    if (!QThreadPool::globalInstance()->waitForDone(backgroundWorkGrace)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
