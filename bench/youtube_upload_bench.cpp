// The YouTube upload (session, then one PUT of the whole file) through the
// backend, next to curl sending the same two requests over one connection,
// both reading the same fully written file. Two rows: ours with its own
// 256 KiB upload buffer, and ours with libcurl's default 64 KiB, the size
// curl's command line keeps, so the table shows what the design gives beyond
// the setting.
//
//   youtube_upload_bench [MiB, default 2048] [--rounds N, default 3]
//
// Exits 1 when a sender fails or ours peaks at 64 MiB or more.

#include "backends/native_youtube_backend.h"
#include "backends/oauth/token_expiry.h"
#include "bench_measure.h"
#include "bench_server.h"
#include "platform/secrets/memory_secret_store.h"
#include "youtube_reference.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace vellomar;
using namespace vellomar::bench;

namespace {

constexpr long ourBufferBytes = HttpClient::defaultUploadBufferBytes;
constexpr long libcurlDefaultBufferBytes = 64 * 1024;

Measure ours(NativeYouTubeBackend& backend, const QString& video, std::int64_t size) {
    resetPeak();
    const auto started = std::chrono::steady_clock::now();
    backend.upload(QUrl::fromLocalFile(video), UploadMetadata());
    BackendProgress record;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        record = backend.pollProgress();
    } while (record.status == QLatin1String("uploading"));
    const double seconds = secondsSince(started);
    const bool ok = record.status == QLatin1String("done") && record.url.endsWith(youtube_reference::receivedId(size));
    if (!ok) std::fprintf(stderr, "YouTube run ended %s: %s\n", qPrintable(record.status), qPrintable(record.message));
    return {seconds, peakKiB(), ok};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = takeRounds(argc, argv);
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 2048) * mebibyte;
    // Forks: before any thread exists.
    const BenchServer server(&youtube_reference::answer, {});

    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    QTemporaryDir work(benchFolder() + QStringLiteral("/youtube-bench-XXXXXX"));
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    makeDenseFile(video, size);

    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("bench-access"), KeychainKey::ytAccessToken);
    keychain.save(QStringLiteral("bench-refresh"), KeychainKey::ytRefreshToken);
    keychain.save(TokenExpiry::text(QDateTime::currentDateTimeUtc().addDays(1)), KeychainKey::ytTokenExpiry);
    DeploymentSettings settings;
    settings.googleApiHost = QString::fromStdString(server.base());
    const auto backendWithBuffer = [&](long bufferBytes) {
        return std::make_unique<NativeYouTubeBackend>(keychain, CancellableWait(), settings, UrlOpener(),
                                                      YouTubeBackendOptions(),
                                                      HttpClient().withUploadBufferBytes(bufferBytes));
    };
    const auto ourBackend = backendWithBuffer(ourBufferBytes);
    const auto defaultBufferBackend = backendWithBuffer(libcurlDefaultBufferBytes);

    Rounds ourBuffer;
    Rounds defaultBuffer;
    for (int round = 0; round < rounds; ++round) {
        const auto curl = [&] { return youtube_reference::curl(server.base(), video, size, work.path()); };
        ourBuffer.measure([&] { return ours(*ourBackend, video, size); }, curl);
        defaultBuffer.measure([&] { return ours(*defaultBufferBackend, video, size); }, curl);
    }
    const std::string path = "YouTube " + std::to_string(size / mebibyte) + " MiB";
    printRow(path + ", buffers 256/64 KiB", ourBuffer);
    printRow(path + ", buffers 64/64 KiB", defaultBuffer);
    printNote("buffers: ours/curl upload buffer (curl's command line keeps libcurl's default, 64 KiB)");
    const bool ok = ourBuffer.ok() && defaultBuffer.ok();
    return ok && std::max(ourBuffer.oursPeakKiB(), defaultBuffer.oursPeakKiB()) < peakLimitKiB ? 0 : 1;
}
