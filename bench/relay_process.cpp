/*
 * Starts the relay executable as a child process on a free loopback port over a storage folder and
 * hands it a freshly drawn random token through its environment. The relay's standard output goes
 * to this process's own, and its standard error goes to a log file. The constructor blocks,
 * probing the port with plain TCP connects every 20 ms, until the relay accepts or its process has
 * ended. The destructor sends SIGTERM and waits up to five seconds, and base() builds its URL from
 * the same port the relay was told to listen on.
 */
#include "relay_process.h"

#include "fakes/dropping_server.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vellomar::bench {
namespace {

// A new socket for each probe, closed whether or not the connect worked, so repeated probes leave
// no descriptors behind.
bool accepts(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

// 64 hexadecimal digits from the system's random source.
QString freshToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // The 32 bytes are filled as eight 32-bit words, and hex-encoding them gives the 64 digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

}  // namespace

RelayProcess::RelayProcess(const QString& executable, const QString& storageFolder, const QString& logFile)
    : port_(testing::unusedLoopbackPort()), token_(freshToken()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELLOMAR_RELAY_TOKEN"), token_);
    process_.setProcessEnvironment(environment);
    // Standard output stays forwarded to this process, while the next line sends standard error to
    // the log.
    process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process_.setStandardErrorFile(logFile);
    process_.start(executable, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port_),
                                QStringLiteral("--storage"), storageFolder});
    // There is no time limit: the loop ends only when the port accepts or when the process has
    // stopped running.
    while (!accepts(port_)) {
        if (process_.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "the relay did not start (its log: %s)\n", qPrintable(logFile));
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RelayProcess::~RelayProcess() {
    process_.terminate();
    process_.waitForFinished(5000);
}

QString RelayProcess::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

}  // namespace vellomar::bench
