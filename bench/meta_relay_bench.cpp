// Relay transfer of the Facebook and Instagram backends, next to curl sending
// the same bytes to the same relay: throughput and peak memory.
//
//   meta_relay_bench [MiB]     (default 2048; Instagram is capped at its 1 GiB limit)
//
// The relay runs as its own process so that this process's peak memory is the
// client's alone. The Graph API is a local stand-in that accepts every step.

#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "core/relay/relay_uploader.h"
#include "fakes/local_server.h"
#include "platform/private_temp_copy.h"
#include "platform/secrets/memory_secret_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace vellomar;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int64_t mebibyte = 1024 * 1024;
constexpr std::int64_t peakLimit = 64 * mebibyte;

std::int64_t statusField(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::stoll(line.substr(std::string(name).size())) * 1024;
        }
    }
    return -1;
}

// Lets the next peak reading count from the current footprint on.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

bool accepts(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

void writeFile(const QString& path, std::int64_t size) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(4 * mebibyte, '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    for (std::int64_t written = 0; written < size; written += block.size()) {
        file.write(block.constData(), std::min<std::int64_t>(block.size(), size - written));
    }
}

double megabytesPerSecond(std::int64_t bytes, double seconds) {
    return static_cast<double>(bytes) / 1e6 / seconds;
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

void report(const char* label, std::int64_t bytes, double secs, std::int64_t peak) {
    std::printf("%-34s %6lld MiB  %7.2f s  %8.1f MB/s  peak %6.1f MiB\n", label,
                static_cast<long long>(bytes / mebibyte), secs, megabytesPerSecond(bytes, secs),
                static_cast<double>(peak) / static_cast<double>(mebibyte));
}

struct RunTimes {
    double whole = 0;
    double relayPhase = 0;  // from the copy's start to the last part accepted
    std::int64_t peak = 0;
    BackendProgress record;
};

// Runs one upload and follows its record closely enough to time the relay phase.
RunTimes follow(const std::function<void()>& start, const std::function<BackendProgress()>& poll, int relayEnd) {
    RunTimes times;
    resetPeak();
    const auto begun = Clock::now();
    start();
    std::optional<Clock::time_point> relayStarted;
    std::optional<Clock::time_point> relayEnded;
    while (true) {
        const BackendProgress record = poll();
        const auto now = Clock::now();
        if (!relayStarted && record.percent >= 5) relayStarted = now;
        if (!relayEnded && record.percent >= relayEnd) relayEnded = now;
        if (record.status == QLatin1String("done") || record.status == QLatin1String("error")) {
            times.record = record;
            times.whole = seconds(now - begun);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    times.peak = statusField("VmHWM:");
    if (relayStarted && relayEnded) {
        times.relayPhase = seconds(*relayEnded - *relayStarted);
    }
    return times;
}

struct CurlTimes {
    double seconds = 0;
    std::int64_t peak = 0;
};

// Cuts the file into the relay's 5 MiB part files (not timed).
QStringList cutIntoParts(const QString& path, const QString& folder) {
    QStringList parts;
    QFile source(path);
    source.open(QIODevice::ReadOnly);
    while (!source.atEnd()) {
        const QString name = folder + QStringLiteral("/part-%1").arg(parts.size() + 1, 5, 10, QLatin1Char('0'));
        QFile part(name);
        part.open(QIODevice::WriteOnly);
        part.write(source.read(5 * mebibyte));
        parts.append(name);
    }
    return parts;
}

// One curl process sends the same parts to the same relay over one
// connection; GNU time reports its peak memory. Timed like the runs' relay
// phase: up to the last part accepted.
CurlTimes curlParts(const RelayUploader& relay, const QStringList& partFiles, const QString& work) {
    const RelayUploader::Session session;
    const auto started = relay.initMultipart(session, QStringLiteral("bench.mp4"), QStringLiteral("video/mp4"));
    const QString config = work + QStringLiteral("/curl.conf");
    {
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write("silent\nshow-error\nheader = \"Authorization: Bearer " + relay.secret.toLatin1()
                   + "\"\nheader = \"Content-Type: application/octet-stream\"\nheader = \"Expect:\"\n");
        for (int number = 1; number <= partFiles.size(); ++number) {
            file.write("upload-file = \"" + partFiles[number - 1].toUtf8() + "\"\nurl = \"" + relay.baseURL.toUtf8()
                       + "/upload/part?key=" + QUrl::toPercentEncoding(started.key) + "&uploadId="
                       + QUrl::toPercentEncoding(started.uploadId) + "&part=" + QByteArray::number(number) + "\"\n");
        }
    }
    const QString peakFile = work + QStringLiteral("/curl-peak");
    QProcess curl;
    const auto begun = Clock::now();
    curl.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-o"), peakFile, QStringLiteral("-f"),
                                                  QStringLiteral("%M"), QStringLiteral("curl"), QStringLiteral("-K"),
                                                  config});
    curl.waitForFinished(-1);
    const double elapsed = seconds(Clock::now() - begun);
    // The answers arrive back to back: {"etag":"..."}{"etag":"..."}...
    std::vector<RelayUploader::Part> parts;
    const QByteArray answers = curl.readAllStandardOutput();
    qsizetype at = 0;
    while ((at = answers.indexOf("\"etag\":\"", at)) >= 0) {
        at += 8;
        const qsizetype end = answers.indexOf('"', at);
        parts.push_back({static_cast<int>(parts.size()) + 1, QString::fromLatin1(answers.mid(at, end - at))});
    }
    const auto completed = relay.completeMultipart(session, started.key, started.uploadId, parts);
    CurlTimes times;
    times.seconds = elapsed;
    relay.deleteFile(completed.key);
    QFile peak(peakFile);
    peak.open(QIODevice::ReadOnly);
    times.peak = peak.readAll().trimmed().toLongLong() * 1024;
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 2048) * mebibyte;
    const std::int64_t instagramSize = std::min<std::int64_t>(size, 1024 * mebibyte);

    QTemporaryDir work;
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    const QString instagramVideo = work.filePath(QStringLiteral("instagram.mp4"));
    writeFile(video, size);
    if (instagramSize != size) writeFile(instagramVideo, instagramSize);
    const QString instagramPath = instagramSize != size ? instagramVideo : video;

    // The relay, in its own process.
    const QString token = QString::fromLatin1(QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                                                  .repeated(4)
                                                  .left(64)
                                                  .leftJustified(64, '0'));
    const int relayPort = freePort();
    QProcess relayProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELLOMAR_RELAY_TOKEN"), token);
    relayProcess.setProcessEnvironment(environment);
    relayProcess.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    relayProcess.setStandardErrorFile(work.filePath(QStringLiteral("relay.log")));
    relayProcess.start(QStringLiteral(VELLOMAR_RELAY_EXECUTABLE),
                       {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(relayPort),
                        QStringLiteral("--storage"), work.filePath(QStringLiteral("relay"))});
    while (!accepts(relayPort)) {
        if (relayProcess.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "the relay did not start\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // A Graph API stand-in that accepts every step at once.
    testing::LocalServer graph;
    const std::string uploadUrl = graph.url("/upload").toStdString();
    graph.server.Post("/v25.0/111/video_reels", [&](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_param_value("upload_phase") == "start"
                                 ? R"({"video_id":"555","upload_url":")" + uploadUrl + "\"}"
                                 : std::string(R"({"success":true})"),
                             "application/json");
    });
    const auto answer = [](const char* body) {
        return [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        };
    };
    graph.server.Post("/upload", answer("{}"));
    graph.server.Post("/v25.0/178/media", answer(R"({"id":"17900"})"));
    graph.server.Get("/v25.0/17900", answer(R"({"status_code":"FINISHED"})"));
    graph.server.Post("/v25.0/178/media_publish", answer(R"({"id":"18000"})"));
    graph.server.Get("/v25.0/18000", answer(R"({"permalink":"https://www.instagram.com/reel/x/"})"));

    DeploymentSettings settings;
    settings.graphApiHost = QString::fromLatin1(graph.base());
    settings.relayUrl = QStringLiteral("http://127.0.0.1:%1").arg(relayPort);
    settings.relayToken = token;
    MemorySecretStore store;
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("111"), KeychainKey::fbPageId);
    keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    keychain.save(QStringLiteral("user-token"), KeychainKey::igAccessToken);
    keychain.save(QStringLiteral("178"), KeychainKey::igBusinessId);
    Preferences preferences(work.filePath(QStringLiteral("prefs.ini")));
    // Instant pauses: the stand-in answers FINISHED at once.
    const CancellableWait waits([](std::chrono::milliseconds, std::stop_token) {},
                                [] { return QDateTime::currentDateTimeUtc(); });
    preferences.setDate(QStringLiteral("ig.token.lastRefreshed"), waits.now());

    std::printf("baseline resident memory before the runs: %.1f MiB\n\n",
                static_cast<double>(statusField("VmRSS:")) / static_cast<double>(mebibyte));

    // The private copy alone, for scale.
    resetPeak();
    auto begun = Clock::now();
    const QString copy = PrivateTempCopy::copy(video, QStringLiteral("bench-"));
    const double copySeconds = seconds(Clock::now() - begun);
    PrivateTempCopy::remove(copy);
    report("temporary copy (copy_file_range)", size, copySeconds, statusField("VmHWM:"));

    NativeFacebookBackend facebook(keychain, waits, settings);
    const RunTimes fb = follow(
        [&] { facebook.upload(QUrl::fromLocalFile(video), QStringLiteral("c"), QStringLiteral("t"), true, std::nullopt); },
        [&] { return facebook.pollProgress(); }, 50);
    report("Facebook run, copy + relay phase", size, fb.relayPhase, fb.peak);
    report("Facebook run, whole", size, fb.whole, fb.peak);

    NativeInstagramBackend instagram(keychain, waits, settings, &preferences);
    const RunTimes ig = follow(
        [&] { instagram.upload(QUrl::fromLocalFile(instagramPath), QStringLiteral("c"), true, std::nullopt); },
        [&] { return instagram.pollProgress(); }, 30);
    report("Instagram run, copy + relay phase", instagramSize, ig.relayPhase, ig.peak);
    report("Instagram run, whole", instagramSize, ig.whole, ig.peak);

    QDir(work.path()).mkdir(QStringLiteral("parts"));
    const QStringList partFiles = cutIntoParts(video, work.filePath(QStringLiteral("parts")));
    const RelayUploader relay{settings.relayUrl, token};
    const CurlTimes curl = curlParts(relay, partFiles, work.path());
    report("curl, same parts, one connection", size, curl.seconds, curl.peak);

    relayProcess.terminate();
    relayProcess.waitForFinished(5000);

    const bool fbDone = fb.record.status == QLatin1String("done");
    const bool igDone = ig.record.status == QLatin1String("done");
    std::printf("\nFacebook %s, Instagram %s; Facebook peak %s the %lld MiB limit\n", fbDone ? "done" : "FAILED",
                igDone ? "done" : "FAILED", fb.peak < peakLimit ? "within" : "OVER",
                static_cast<long long>(peakLimit / mebibyte));
    if (!fbDone) std::printf("  Facebook: %s\n", qPrintable(fb.record.message));
    if (!igDone) std::printf("  Instagram: %s\n", qPrintable(ig.record.message));
    return fbDone && igDone && fb.peak < peakLimit ? 0 : 1;
}
