// The YouTube upload (session, then one PUT of the whole file) through the
// backend, next to curl sending the same two requests over one connection.
//
//   youtube_upload_bench [MiB, default 2048] [rounds, default 3]
//
// Prints one row of the bench table; exits 1 when a sender fails or ours peaks at 64 MiB or more.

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
#include <thread>

using namespace vellomar;
using namespace vellomar::bench;

namespace {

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
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 2048) * mebibyte;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    // Forks: before any thread exists.
    const BenchServer server(&youtube_reference::answer, {});

    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    QTemporaryDir work(benchFolder() + QStringLiteral("/youtube-bench-XXXXXX"));
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    makeSparseFile(video, size);

    MemorySecretStore store;
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("bench-access"), KeychainKey::ytAccessToken);
    keychain.save(QStringLiteral("bench-refresh"), KeychainKey::ytRefreshToken);
    keychain.save(TokenExpiry::text(QDateTime::currentDateTimeUtc().addDays(1)), KeychainKey::ytTokenExpiry);
    DeploymentSettings settings;
    settings.googleApiHost = QString::fromStdString(server.base());
    NativeYouTubeBackend backend(keychain, CancellableWait(), settings, UrlOpener());

    // Rounds alternate between the senders; the fastest of each counts, so a
    // busy machine disturbs the comparison less.
    Measure best{0, 0, true};
    Measure reference{0, 0, true};
    for (int round = 0; round < rounds; ++round) {
        const Measure one = ours(backend, video, size);
        const Measure two = youtube_reference::curl(server.base(), video, size, work.path());
        best = {round == 0 ? one.seconds : std::min(best.seconds, one.seconds), std::max(best.peakKiB, one.peakKiB),
                best.ok && one.ok};
        reference = {round == 0 ? two.seconds : std::min(reference.seconds, two.seconds),
                     std::max(reference.peakKiB, two.peakKiB), reference.ok && two.ok};
    }
    printRow("YouTube " + std::to_string(size / mebibyte) + " MiB (session, PUT)", best, reference);
    return best.ok && reference.ok && best.peakKiB < peakLimitKiB ? 0 : 1;
}
