// Times one LinkedIn upload of a large video to a local fake of LinkedIn
// (private copy, initialise, 4 MiB parts, finalise, status, post) and the
// process's peak memory, next to curl sending the same bytes in one PUT.
//
//   linkedin_upload_bench [megabytes]      (default 500)
//
// The fake runs in a child process, so its buffers do not count towards ours.

#include "backends/native_linkedin_backend.h"
#include "platform/secrets/memory_secret_store.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vellomar;

namespace {

constexpr std::int64_t partBytes = 4 * 1024 * 1024;
constexpr std::int64_t peakLimitKiB = 64 * 1024;

double mebibytes(std::int64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

long peakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file of real (non-sparse) bytes, written through one small buffer.
std::string writeVideo(std::int64_t bytes) {
    char pattern[] = "/tmp/linkedin-bench-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    std::vector<char> buffer(1024 * 1024);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<char>('a' + i % 26);
    }
    for (std::int64_t written = 0; written < bytes;) {
        const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(bytes - written, buffer.size()));
        if (::write(fd, buffer.data(), chunk) != static_cast<ssize_t>(chunk)) {
            std::perror("write");
            std::exit(1);
        }
        written += static_cast<std::int64_t>(chunk);
    }
    ::close(fd);
    return pattern;
}

// The fake LinkedIn: counts the part bytes it receives and throws them away.
[[noreturn]] void serveFake(std::int64_t fileSize, int portPipe) {
    httplib::Server server;
    std::atomic<std::int64_t> received{0};
    const int port = server.bind_to_any_port("127.0.0.1");
    const auto discard = [&](const httplib::Request&, httplib::Response& response,
                             const httplib::ContentReader& reader) {
        reader([&](const char*, std::size_t length) {
            received += static_cast<std::int64_t>(length);
            return true;
        });
        response.set_header("ETag", "\"0123456789abcdef0123456789abcdef\"");
        response.set_content("", "text/plain");
    };
    server.Put(R"(/upload/part/\d+)", discard);
    server.Put("/raw", discard);
    server.Post("/rest/videos", [&, port](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("action") != "initializeUpload") {
            response.set_content("{}", "application/json");
            return;
        }
        std::string instructions;
        for (std::int64_t first = 0, i = 0; first < fileSize; first += partBytes, ++i) {
            instructions += std::string(i ? "," : "") + "{\"uploadUrl\":\"http://127.0.0.1:" + std::to_string(port) +
                            "/upload/part/" + std::to_string(i) + "\",\"firstByte\":" + std::to_string(first) +
                            ",\"lastByte\":" + std::to_string(first + partBytes - 1) + "}";
        }
        response.set_content(
            "{\"value\":{\"video\":\"urn:li:video:B1\",\"uploadInstructions\":[" + instructions + "]}}",
            "application/json");
    });
    server.Get(R"(/rest/videos/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"status\":\"AVAILABLE\"}", "application/json");
    });
    server.Post("/rest/posts", [](const httplib::Request&, httplib::Response& response) {
        response.status = 201;
        response.set_header("X-RestLi-Id", "urn:li:share:1");
    });
    server.Get(R"(/rest/posts/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"id":"urn:li:share:1","lifecycleState":"PUBLISHED","publishedAt":1})",
                             "application/json");
    });
    [[maybe_unused]] const ssize_t told = ::write(portPipe, &port, sizeof port);
    ::close(portPipe);
    server.listen_after_bind();
    std::_Exit(0);
}

struct Measured {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

Measured uploadThroughBackend(const std::string& path, int port) {
    MemorySecretStore store;
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("bench-token"), KeychainKey::liAccessToken);
    keychain.save(QStringLiteral("2999-01-01T00:00:00Z"), KeychainKey::liTokenExpiry);
    keychain.save(QStringLiteral("urn:li:person:bench"), KeychainKey::liPersonId);
    DeploymentSettings settings;
    settings.linkedInRestHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // No real pauses: the benchmark times the transfer, not LinkedIn's processing waits.
    const CancellableWait waits([](std::chrono::milliseconds, std::stop_token) {},
                                [] { return QDateTime::currentDateTimeUtc(); });
    NativeLinkedInBackend backend(keychain, waits, settings);

    QElapsedTimer timer;
    timer.start();
    backend.upload(QUrl::fromLocalFile(QString::fromStdString(path)), QStringLiteral("Bench"), QString(),
                   QStringLiteral("PUBLIC"), false, std::nullopt);
    BackendProgress progress;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        progress = backend.pollProgress();
    } while (progress.status == QLatin1String("uploading"));
    Measured measured{timer.nsecsElapsed() / 1e9, peakKiB(), progress.status == QLatin1String("done")};
    if (!measured.ok) {
        std::fprintf(stderr, "upload ended %s: %s\n", qPrintable(progress.status), qPrintable(progress.message));
    }
    return measured;
}

Measured uploadThroughCurl(const std::string& path, int port) {
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/raw";
        ::execlp("curl", "curl", "-s", "-o", "/dev/null", "-T", path.c_str(), url.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {timer.nsecsElapsed() / 1e9, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

void printRow(const char* what, std::int64_t bytes, const Measured& measured) {
    std::printf("%-50s %9.1f MB/s %9.1f MiB peak%s\n", what, mebibytes(bytes) / measured.seconds,
                measured.peakKiB / 1024.0, measured.ok ? "" : "   (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 500;
    const std::int64_t bytes = megabytes * 1024 * 1024;
    const std::string video = writeVideo(bytes);

    // Fork before any thread exists.
    int portPipe[2];
    if (::pipe(portPipe) != 0) {
        std::perror("pipe");
        return 1;
    }
    const pid_t fake = ::fork();
    if (fake == 0) {
        ::close(portPipe[0]);
        serveFake(bytes, portPipe[1]);
    }
    ::close(portPipe[1]);
    int port = 0;
    if (::read(portPipe[0], &port, sizeof port) != sizeof port) {
        std::fprintf(stderr, "the fake did not start\n");
        return 1;
    }
    ::close(portPipe[0]);

    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    const long before = peakKiB();
    const Measured backend = uploadThroughBackend(video, port);
    const Measured curl = uploadThroughCurl(video, port);

    std::printf("%lld MiB to a local fake of LinkedIn (peak before the upload: %.1f MiB)\n",
                static_cast<long long>(megabytes), before / 1024.0);
    printRow("NativeLinkedInBackend (copy, 4 MiB parts, post)", bytes, backend);
    printRow("curl -T (one PUT of the same bytes)", bytes, curl);
    const bool withinLimit = backend.peakKiB < peakLimitKiB;
    std::printf("peak memory %s 64 MiB\n", withinLimit ? "under" : "OVER");

    ::kill(fake, SIGTERM);
    ::waitpid(fake, nullptr, 0);
    ::unlink(video.c_str());
    return backend.ok && withinLimit ? 0 : 1;
}
