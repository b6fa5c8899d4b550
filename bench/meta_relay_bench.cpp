// Whole Facebook (2 GiB) and Instagram (1 GiB) runs, whose video goes through
// the relay, next to curl sending the same parts to the same relay over one
// connection. curl has no private copy to make, so its time includes the same
// copy made the same way; the relay's opening and closing calls go through our
// client for both (they need the answers' ids), the Graph API's few small steps
// are left out of the reference.
//
//   meta_relay_bench [MiB]     (default 2048; Instagram is capped at its 1 GiB limit)
//
// The relay runs as its own process so that this process's peak memory is the
// client's alone. The Graph API is a local stand-in that accepts every step.
// Prints two rows of the bench table; exits 1 when a run fails or ours peaks at 64 MiB or more.

#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "bench_measure.h"
#include "bench_server.h"
#include "core/relay/relay_uploader.h"
#include "fakes/dropping_server.h"
#include "platform/private_temp_copy.h"
#include "platform/secrets/memory_secret_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

using namespace vellomar;
using Clock = std::chrono::steady_clock;

namespace {

using namespace vellomar::bench;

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

// A Graph API stand-in that accepts every step at once.
ServedReply graphAnswer(const ServedRequest& request, const std::string& base) {
    const std::string& target = request.target;
    const auto startsWith = [&](const char* prefix) { return target.rfind(prefix, 0) == 0; };
    if (startsWith("/v25.0/111/video_reels")) {
        return {200, {}, target.find("upload_phase=start") != std::string::npos
                             ? R"({"video_id":"555","upload_url":")" + base + "/upload\"}"
                             : std::string(R"({"success":true})")};
    }
    if (startsWith("/v25.0/178/media_publish")) return {200, {}, R"({"id":"18000"})"};
    if (startsWith("/v25.0/178/media")) return {200, {}, R"({"id":"17900"})"};
    if (startsWith("/v25.0/17900")) return {200, {}, R"({"status_code":"FINISHED"})"};
    if (startsWith("/v25.0/18000")) return {200, {}, R"({"permalink":"https://www.instagram.com/reel/x/"})"};
    if (startsWith("/upload")) return {200, {}, "{}"};
    return {404, {}, "{}"};
}

// Runs one upload and follows its record to the end.
Measure follow(const std::function<void()>& start, const std::function<BackendProgress()>& poll, const char* name) {
    resetPeak();
    const auto begun = std::chrono::steady_clock::now();
    start();
    while (true) {
        const BackendProgress record = poll();
        if (record.status == QLatin1String("done") || record.status == QLatin1String("error")) {
            const bool ok = record.status == QLatin1String("done");
            if (!ok) std::fprintf(stderr, "%s run failed: %s\n", name, qPrintable(record.message));
            return {secondsSince(begun), peakKiB(), ok};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The same private copy, then one curl process sending the relay's 5 MiB parts
// over one connection, between the relay's opening and closing calls.
Measure curlParts(const RelayUploader& relay, const QString& video, std::int64_t size, const QString& work) {
    const auto begun = std::chrono::steady_clock::now();
    // Kept, as the run keeps its copy, until the parts are sent.
    const PrivateTempCopy::ScopedRemoval copy(PrivateTempCopy::copy(video, QStringLiteral("bench-")));
    const RelayUploader::Session session;
    const auto started = relay.initMultipart(session, QStringLiteral("bench.mp4"), QStringLiteral("video/mp4"));
    const QString config = work + QStringLiteral("/curl.conf");
    {
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write("silent\nshow-error\n");
        int number = 1;
        for (std::int64_t first = 0; first < size; first += 5 * mebibyte, ++number) {
            const QString part = work + QStringLiteral("/part-%1").arg(number);
            makeSparseFile(part, std::min(5 * mebibyte, size - first));
            const QByteArray url = relay.baseURL.toUtf8() + "/upload/part?key=" + QUrl::toPercentEncoding(started.key) +
                                   "&uploadId=" + QUrl::toPercentEncoding(started.uploadId) +
                                   "&part=" + QByteArray::number(number);
            file.write(QByteArray::fromStdString(
                std::string(number > 1 ? "next\n" : "") +
                curlOption("header", "Authorization: Bearer " + relay.secret.toStdString()) +
                curlOption("header", "Content-Type: application/octet-stream") + curlOption("header", "Expect:") +
                curlOption("upload-file", part.toStdString()) + curlOption("url", url.toStdString())));
        }
    }
    const QString answersFile = work + QStringLiteral("/answers");
    Measure measure = runCurl({"-K", config.toStdString()}, answersFile);
    // The answers arrive back to back: {"etag":"..."}{"etag":"..."}...
    std::vector<RelayUploader::Part> parts;
    QFile answers(answersFile);
    answers.open(QIODevice::ReadOnly);
    const QByteArray text = answers.readAll();
    qsizetype at = 0;
    while ((at = text.indexOf("\"etag\":\"", at)) >= 0) {
        at += 8;
        const qsizetype end = text.indexOf('"', at);
        parts.push_back({static_cast<int>(parts.size()) + 1, QString::fromLatin1(text.mid(at, end - at))});
    }
    try {
        const auto completed = relay.completeMultipart(session, started.key, started.uploadId, parts);
        measure.seconds = secondsSince(begun);
        relay.deleteFile(completed.key);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "curl reference: %s\n", error.what());
        measure.ok = false;
    }
    return measure;
}

}  // namespace

int main(int argc, char** argv) {
    // Forks: before any thread exists.
    const BenchServer graph(&graphAnswer, {});
    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 2048) * mebibyte;
    const std::int64_t instagramSize = std::min<std::int64_t>(size, 1024 * mebibyte);

    QTemporaryDir work(benchFolder() + QStringLiteral("/meta-bench-XXXXXX"));
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    const QString instagramVideo = work.filePath(QStringLiteral("instagram.mp4"));
    makeSparseFile(video, size);
    makeSparseFile(instagramVideo, instagramSize);

    // The relay, in its own process.
    const QString token = QString::fromLatin1(QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                                                  .repeated(4)
                                                  .left(64)
                                                  .leftJustified(64, '0'));
    const int relayPort = testing::unusedLoopbackPort();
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

    DeploymentSettings settings;
    settings.graphApiHost = QString::fromStdString(graph.base());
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

    NativeFacebookBackend facebook(keychain, waits, settings);
    const Measure fb = follow(
        [&] { facebook.upload(QUrl::fromLocalFile(video), QStringLiteral("c"), QStringLiteral("t"), true, std::nullopt); },
        [&] { return facebook.pollProgress(); }, "Facebook");
    NativeInstagramBackend instagram(keychain, waits, settings, &preferences);
    const Measure ig = follow(
        [&] { instagram.upload(QUrl::fromLocalFile(instagramVideo), QStringLiteral("c"), true, std::nullopt); },
        [&] { return instagram.pollProgress(); }, "Instagram");

    const RelayUploader relay{settings.relayUrl, token};
    QDir(work.path()).mkdir(QStringLiteral("parts"));
    const Measure fbCurl = curlParts(relay, video, size, work.filePath(QStringLiteral("parts")));
    const Measure igCurl = curlParts(relay, instagramVideo, instagramSize, work.filePath(QStringLiteral("parts")));
    relayProcess.terminate();
    relayProcess.waitForFinished(5000);

    printRow("Facebook " + std::to_string(size / mebibyte) + " MiB whole run (relay)", fb, fbCurl);
    printRow("Instagram " + std::to_string(instagramSize / mebibyte) + " MiB whole run (relay)", ig, igCurl);
    const bool ok = fb.ok && ig.ok && fbCurl.ok && igCurl.ok;
    return ok && fb.peakKiB < peakLimitKiB && ig.peakKiB < peakLimitKiB ? 0 : 1;
}
