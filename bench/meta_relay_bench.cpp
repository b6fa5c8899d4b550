// Whole Facebook (2 GiB) and Instagram (1 GiB) runs, whose video goes through
// the relay, next to curl sending the same parts to the same relay over one
// connection. curl has no private copy to make, so its time includes the same
// copy made the same way, and its parts, cut beforehand from such a copy, hold
// the same written bytes ours reads; the relay's opening and closing calls go
// through our client for both (they need the answers' ids), the Graph API's few
// small steps are left out of the reference. Each row's rounds run together,
// after one untimed run.
//
//   meta_relay_bench [MiB] [--rounds N, default 3]   (default 2048 MiB; Instagram is capped at its 1 GiB limit)
//
// The relay runs as its own process so that this process's peak memory is the
// client's alone. The Graph API is a local stand-in that accepts every step.
// Prints two rows of the bench table; exits 1 when a run fails or ours peaks at 64 MiB or more.

#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "bench_measure.h"
#include "bench_server.h"
#include "meta_reference.h"
#include "platform/secrets/memory_secret_store.h"
#include "relay_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace vellomar;

namespace {

using namespace vellomar::bench;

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

}  // namespace

int main(int argc, char** argv) {
    const int rounds = takeRounds(argc, argv);
    // Forks: before any thread exists.
    const BenchServer graph(&meta_reference::graphAnswer, {});
    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 2048) * mebibyte;
    const std::int64_t instagramSize = std::min<std::int64_t>(size, 1024 * mebibyte);

    QTemporaryDir work(benchFolder() + QStringLiteral("/meta-bench-XXXXXX"));
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    const QString instagramVideo = work.filePath(QStringLiteral("instagram.mp4"));
    makeSparseFile(video, size);
    makeSparseFile(instagramVideo, instagramSize);

    const RelayProcess relayProcess(QStringLiteral(VELLOMAR_RELAY_EXECUTABLE), work.filePath(QStringLiteral("relay")),
                                    work.filePath(QStringLiteral("relay.log")));
    DeploymentSettings settings;
    settings.graphApiHost = QString::fromStdString(graph.base());
    settings.relayUrl = relayProcess.base();
    settings.relayToken = relayProcess.token();
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("111"), KeychainKey::fbPageId);
    keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    keychain.save(QStringLiteral("user-token"), KeychainKey::igAccessToken);
    keychain.save(QStringLiteral("178"), KeychainKey::igBusinessId);
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(work.filePath(QStringLiteral("prefs.ini")));
    // Instant pauses: the stand-in answers FINISHED at once.
    const CancellableWait waits([](std::chrono::milliseconds, std::stop_token) {},
                                [] { return QDateTime::currentDateTimeUtc(); });
    preferences->setDate(QStringLiteral("ig.token.lastRefreshed"), waits.now());

    NativeFacebookBackend facebook(keychain, waits, settings);
    NativeInstagramBackend instagram(keychain, waits, settings, preferences);
    const RelayUploader relay{settings.relayUrl, settings.relayToken};
    const QString facebookFolder = work.filePath(QStringLiteral("facebook"));
    const QString instagramFolder = work.filePath(QStringLiteral("instagram"));
    QDir(work.path()).mkdir(QStringLiteral("facebook"));
    QDir(work.path()).mkdir(QStringLiteral("instagram"));
    const std::vector<QString> facebookParts = meta_reference::prepareParts(video, facebookFolder);
    const std::vector<QString> instagramParts = meta_reference::prepareParts(instagramVideo, instagramFolder);

    const auto facebookRun = [&] {
        return follow(
            [&] {
                facebook.upload(QUrl::fromLocalFile(video), QStringLiteral("c"), QStringLiteral("t"), true,
                                std::nullopt);
            },
            [&] { return facebook.pollProgress(); }, "Facebook");
    };
    const auto facebookReference = [&] {
        return meta_reference::curlParts(relay, video, facebookParts, facebookFolder);
    };
    const auto instagramRun = [&] {
        return follow(
            [&] { instagram.upload(QUrl::fromLocalFile(instagramVideo), QStringLiteral("c"), true, std::nullopt); },
            [&] { return instagram.pollProgress(); }, "Instagram");
    };
    const auto instagramReference = [&] {
        return meta_reference::curlParts(relay, instagramVideo, instagramParts, instagramFolder);
    };
    // A row's rounds run together after one untimed reference run, so that every timed run follows a run
    // of its own size. On a virtual machine whose host takes back free pages, the first touch of memory
    // the run before did not free is slow: with the rows interleaved, a 2 GiB run after a 1 GiB one paid
    // that, and the run after it did not.
    const auto row = [rounds](const std::function<Measure()>& ours, const std::function<Measure()>& reference) {
        reference();
        Rounds measured;
        for (int round = 0; round < rounds; ++round) measured.measure(ours, reference);
        return measured;
    };
    const Rounds fb = row(facebookRun, facebookReference);
    const Rounds ig = row(instagramRun, instagramReference);

    printRow("Facebook " + std::to_string(size / mebibyte) + " MiB whole run (relay)", fb);
    printRow("Instagram " + std::to_string(instagramSize / mebibyte) + " MiB whole run (relay)", ig);
    const bool ok = fb.ok() && ig.ok();
    return ok && fb.oursPeakKiB() < peakLimitKiB && ig.oursPeakKiB() < peakLimitKiB ? 0 : 1;
}
