#include "relay/relay_command_line.h"
#include "relay/relay_server.h"

#include <QCoreApplication>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <thread>

using namespace vellomar;

namespace {
// Descriptors beyond the connections and their parts' files: the listener, logs, the storage folder.
constexpr rlim_t descriptorMargin = 64;
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellomar-relay"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLOMAR_VERSION));

    const RelayCommandLine line =
        RelayCommandLine::parse(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
    if (line.outcome == RelayCommandLine::Outcome::help) {
        std::fputs(qPrintable(line.message), stdout);
        return 0;
    }
    if (line.outcome == RelayCommandLine::Outcome::version) {
        std::printf("%s\n", qPrintable(line.message));
        return 0;
    }
    if (line.outcome == RelayCommandLine::Outcome::error) {
        std::fprintf(stderr, "vellomar-relay: %s\nTry --help.\n", qPrintable(line.message));
        return 2;
    }
    for (const QString& warning : line.warnings) {
        std::fprintf(stderr, "vellomar-relay: warning: %s\n", qPrintable(warning));
    }

    // Every open connection holds a descriptor, and one sending a part holds its file too:
    // allow as many as the hard limit does, and say so when that is too few.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    RelayConfig config = line.config;
    const rlim_t needed = 2 * static_cast<rlim_t>(config.maxConnections) + descriptorMargin;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        // Past the limit new clients could not even be accepted: serve fewer, all of them well.
        const rlim_t fitting = files.rlim_cur > descriptorMargin + 2 ? (files.rlim_cur - descriptorMargin) / 2 : 1;
        std::fprintf(stderr,
                     "vellomar-relay: warning: %llu open files allowed, %llu needed for --max-connections %zu; "
                     "serving at most %llu connections. Raise the limit (ulimit -n, LimitNOFILE=) or lower "
                     "--max-connections.\n",
                     static_cast<unsigned long long>(files.rlim_cur), static_cast<unsigned long long>(needed),
                     config.maxConnections, static_cast<unsigned long long>(fitting));
        config.maxConnections = static_cast<std::size_t>(fitting);
    }

    // SIGINT and SIGTERM go to one waiting thread, which stops the server cleanly.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        RelayServer server(config);
        if (!server.bind()) {
            std::fprintf(stderr, "vellomar-relay: cannot listen on %s:%d: %s\n", line.config.host.c_str(),
                         line.config.port, server.bindError().c_str());
            return 1;
        }
        server.setLogger([](const std::string& entry) { std::fprintf(stderr, "%s\n", entry.c_str()); });
        std::fprintf(stderr, "vellomar-relay: listening on %s:%d, files served from %s/file/\n",
                     line.config.host.c_str(), server.port(), server.publicUrl().c_str());
        std::thread waiter([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            server.stop();
        });
        server.listen();
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellomar-relay: %s\n", error.what());
        return 1;
    }
    return 0;
}
