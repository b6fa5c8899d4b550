// The relay serving one stored file whole, next to nginx serving the same file
// with sendfile: what Facebook and Instagram do when they fetch a video.
//
//   relay_fetch_bench [--rounds N] [--mib M]     (default 3 rounds of a 1024 MiB file)
//
// Both servers run in processes of their own on 127.0.0.1 and serve the same
// dense file from the relay's storage folder; one plain client in this process
// fetches it over a fresh connection each time, alternating relay, nginx,
// relay, nginx …, after one unmeasured fetch from each. nginx is Debian's
// package with a private configuration and prefix; without it the row is
// skipped with a message. Prints one row of the bench table, nginx in the
// reference's place (ratio: nginx's time over the relay's); exits 1 when a
// fetch fails.

#include "bench_measure.h"
#include "fakes/dropping_server.h"
#include "relay_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vellomar;
using namespace vellomar::bench;

namespace {

const char* const fileKey = "0123456789abcdef0123456789abcdef.mp4";

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One GET of the whole file over a new connection, read and dropped: true when all of it came with a 200.
bool fetchWhole(int port, std::int64_t size) {
    const int fd = connectTo(port);
    if (fd < 0) return false;
    const std::string request = std::string("GET /file/") + fileKey +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n\r\n";
    bool ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    std::vector<char> buffer(1 << 20);
    std::string head;
    std::int64_t body = 0;
    while (ok) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0) break;
        if (head.find("\r\n\r\n") == std::string::npos) {
            head.append(buffer.data(), static_cast<std::size_t>(got));
            const auto end = head.find("\r\n\r\n");
            if (end != std::string::npos) body = static_cast<std::int64_t>(head.size() - end - 4);
        } else {
            body += got;
        }
    }
    ::close(fd);
    return ok && head.rfind("HTTP/1.1 200", 0) == 0 && body == size;
}

// nginx as Debian installs it, under a private prefix, serving the folder at /file/.
class NginxProcess {
public:
    NginxProcess(const QString& executable, const QString& prefix, const QString& served)
        : port_(testing::unusedLoopbackPort()) {
        QDir().mkpath(prefix);
        // Run as root, nginx would hand its worker to an account that cannot read the private folder.
        const passwd* account = ::getpwuid(::geteuid());
        const std::string user = ::geteuid() == 0 && account ? std::string("user ") + account->pw_name + ";\n" : "";
        const std::string at = prefix.toStdString();
        std::string config = user + "worker_processes 1;\ndaemon off;\npid " + at + "/nginx.pid;\nerror_log " + at +
                             "/error.log;\nevents { worker_connections 64; }\n"
                             "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n";
        // Its temporary folders, which default to system folders.
        for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            config += std::string("  ") + kind + "_temp_path " + at + "/" + kind + ";\n";
        }
        config += "  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n    location /file/ { alias " +
                  served.toStdString() + "/; }\n  }\n}\n";
        QFile file(prefix + QStringLiteral("/nginx.conf"));
        file.open(QIODevice::WriteOnly);
        file.write(config.data(), static_cast<qint64>(config.size()));
        file.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(prefix + QStringLiteral("/output.log"));
        process_.start(executable,
                       {QStringLiteral("-p"), prefix, QStringLiteral("-e"), prefix + QStringLiteral("/error.log"),
                        QStringLiteral("-c"), prefix + QStringLiteral("/nginx.conf")});
        for (int i = 0; i < 500; ++i) {
            if (const int fd = connectTo(port_); fd >= 0) {
                ::close(fd);
                return;
            }
            if (process_.state() == QProcess::NotRunning) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fprintf(stderr, "nginx did not start (its log: %s/error.log)\n", qPrintable(prefix));
        std::exit(1);
    }
    ~NginxProcess() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }

private:
    int port_;
    QProcess process_;
};

int portOf(const QString& base) { return base.section(QLatin1Char(':'), -1).toInt(); }

}  // namespace

int main(int argc, char** argv) {
    const int rounds = takeRounds(argc, argv);
    const std::int64_t mib = std::max<std::int64_t>(1, std::atoll(takeOption(argc, argv, "mib", "1024").c_str()));
    QCoreApplication application(argc, argv);
    const std::string path = "Relay file GET " + std::to_string(mib) + " MiB vs nginx";
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty()) nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    if (nginx.isEmpty()) {
        std::printf("%-40s skipped: nginx is not installed (Debian package nginx)\n", path.c_str());
        return 0;
    }

    const std::int64_t size = mib * mebibyte;
    QTemporaryDir work(benchFolder() + QStringLiteral("/fetch-bench-XXXXXX"));
    const QString storage = work.filePath(QStringLiteral("relay"));
    QDir().mkpath(storage + QStringLiteral("/files"));
    makeDenseFile(storage + QStringLiteral("/files/") + QLatin1String(fileKey), size);

    const RelayProcess relay(QStringLiteral(VELLOMAR_RELAY_EXECUTABLE), storage,
                             work.filePath(QStringLiteral("relay.log")));
    const NginxProcess reference(nginx, work.filePath(QStringLiteral("nginx")), storage + QStringLiteral("/files"));
    const int relayPort = portOf(relay.base());

    if (!fetchWhole(relayPort, size) || !fetchWhole(reference.port(), size)) {
        std::fprintf(stderr, "%s: a fetch failed\n", path.c_str());
        return 1;
    }
    // The servers' memory is not this process's: the peak columns stay empty.
    const auto fetch = [&](int port) {
        const auto started = std::chrono::steady_clock::now();
        const bool ok = fetchWhole(port, size);
        return Measure{secondsSince(started), 0, ok};
    };
    Rounds row;
    for (int round = 0; round < rounds; ++round) {
        row.measure([&] { return fetch(relayPort); }, [&] { return fetch(reference.port()); });
    }
    printRow(path, row);
    return row.ok() ? 0 : 1;
}
