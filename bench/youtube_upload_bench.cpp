// Uploads a generated (sparse) file of a given size through the YouTube backend
// to a local fake, then sends the same bytes to the same endpoint with the curl
// command-line tool, and reports throughput and peak memory of both.
//
//   youtube_upload_bench [size in MiB, default 2048] [rounds, default 3]
//
// Exits 1 when the backend's process peaks at 64 MiB or more, or bytes go missing.

#include "backends/native_youtube_backend.h"
#include "platform/secrets/memory_secret_store.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace vellomar;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long peakLimitKiB = 64 * 1024;

// The fake platform, in a process of its own so its buffers do not count
// towards either uploader. Answers the session opening with a session address
// and the PUT with an id that says how many bytes arrived.
[[noreturn]] void serveFake(int portPipe) {
    httplib::Server server;
    std::string base;
    server.Post("/upload/youtube/v3/videos", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Location", base + "/upload/session/bench");
        response.set_content("{}", "application/json");
    });
    server.Put("/upload/session/bench",
               [](const httplib::Request&, httplib::Response& response, const httplib::ContentReader& reader) {
                   long long received = 0;
                   reader([&](const char*, size_t length) {
                       received += static_cast<long long>(length);
                       return true;
                   });
                   response.status = 201;
                   response.set_content("{\"id\":\"received-" + std::to_string(received) + "\"}", "application/json");
               });
    const int port = server.bind_to_any_port("127.0.0.1");
    base = "http://127.0.0.1:" + std::to_string(port);
    if (::write(portPipe, &port, sizeof port) != sizeof port) {
        std::_Exit(2);
    }
    ::close(portPipe);
    server.listen_after_bind();
    std::_Exit(0);
}

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

double megabytesPerSecond(long long bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
}

struct CurlResult {
    double seconds = 0;
    long peakKiB = 0;
    int exitCode = -1;
    std::string answer;
};

CurlResult runCurl(const QString& file, const std::string& url, const QString& answerFile) {
    CurlResult result;
    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray path = QFile::encodeName(file);
        const QByteArray out = QFile::encodeName(answerFile);
        ::execlp("curl", "curl", "-sS", "-X", "PUT", "-T", path.constData(), "-H", "Content-Type: video/*", "-o",
                 out.constData(), url.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    result.peakKiB = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile answer(answerFile);
    if (answer.open(QIODevice::ReadOnly)) {
        result.answer = answer.readAll().toStdString();
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const long long mebibytes = argc > 1 ? std::atoll(argv[1]) : 2048;
    const long long size = mebibytes * 1024 * 1024;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);

    // Fork before any thread exists.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return 2;
    }
    const pid_t fake = ::fork();
    if (fake == 0) {
        ::close(pipeEnds[0]);
        serveFake(pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    int port = 0;
    if (::read(pipeEnds[0], &port, sizeof port) != sizeof port) {
        return 2;
    }
    ::close(pipeEnds[0]);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("bench.mp4"));
    {
        QFile file(video);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
            std::fprintf(stderr, "could not make the %lld-byte file\n", size);
            return 2;
        }
    }

    MemorySecretStore store;
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("bench-access"), KeychainKey::ytAccessToken);
    keychain.save(QStringLiteral("bench-refresh"), KeychainKey::ytRefreshToken);
    keychain.save(YouTubeTokenKeeper::expiryText(QDateTime::currentDateTimeUtc().addDays(1)),
                  KeychainKey::ytTokenExpiry);
    DeploymentSettings settings;
    settings.googleApiHost = QString::fromStdString(base);

    // Rounds alternate between the two senders; the fastest of each counts, so a
    // busy machine disturbs the comparison less.
    double backendBest = 0;
    double curlBest = 0;
    long curlPeakKiB = 0;
    bool backendComplete = true;
    bool curlComplete = true;
    QString backendFailure;
    NativeYouTubeBackend backend(keychain, CancellableWait(), settings, UrlOpener());
    for (int round = 0; round < rounds; ++round) {
        const auto started = Clock::now();
        backend.upload(QUrl::fromLocalFile(video), UploadMetadata());
        BackendProgress record;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            record = backend.pollProgress();
        } while (record.status == QLatin1String("uploading"));
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        backendBest = round == 0 ? seconds : std::min(backendBest, seconds);
        if (record.status != QLatin1String("done") || !record.url.endsWith(QStringLiteral("received-%1").arg(size))) {
            backendComplete = false;
            backendFailure = record.message;
        }

        const CurlResult curl =
            runCurl(video, base + "/upload/session/bench", folder.filePath(QStringLiteral("answer")));
        curlBest = round == 0 ? curl.seconds : std::min(curlBest, curl.seconds);
        curlPeakKiB = std::max(curlPeakKiB, curl.peakKiB);
        curlComplete = curlComplete && curl.exitCode == 0 &&
                       curl.answer.find("received-" + std::to_string(size)) != std::string::npos;
    }
    const long backendPeakKiB = peakResidentKiB();

    ::kill(fake, SIGTERM);
    ::waitpid(fake, nullptr, 0);

    std::printf("YouTube upload of %lld MiB (%lld bytes) to a local fake, fastest of %d rounds\n", mebibytes, size,
                rounds);
    std::printf("%-10s %10s %10s %16s  %s\n", "sender", "seconds", "MB/s", "peak RSS (MiB)", "complete");
    std::printf("%-10s %10.2f %10.1f %16.1f  %s\n", "backend", backendBest, megabytesPerSecond(size, backendBest),
                backendPeakKiB / 1024.0, backendComplete ? "yes" : backendFailure.toUtf8().constData());
    std::printf("%-10s %10.2f %10.1f %16.1f  %s\n", "curl", curlBest, megabytesPerSecond(size, curlBest),
                curlPeakKiB / 1024.0, curlComplete ? "yes" : "no");
    const bool withinMemory = backendPeakKiB > 0 && backendPeakKiB < peakLimitKiB;
    std::printf("backend peak under 64 MiB: %s\n", withinMemory ? "yes" : "NO");
    return backendComplete && withinMemory ? 0 : 1;
}
