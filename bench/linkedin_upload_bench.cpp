// One whole LinkedIn upload of a large video (private copy, initialise, 4 MiB
// parts, finalise, status, post, post check) through the backend, next to curl
// sending the same requests over one connection. curl has no private copy to
// make, so its time includes the same copy made the same way, and its parts,
// cut beforehand from such a copy, hold the same written bytes ours reads.
//
//   linkedin_upload_bench [MiB, default 500] [--rounds N, default 3]
//
// Prints one row of the bench table; exits 1 when a sender fails or ours peaks at 64 MiB or more.

#include "backends/native_linkedin_backend.h"
#include "bench_measure.h"
#include "bench_server.h"
#include "linkedin_reference.h"
#include "platform/secrets/memory_secret_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace vellomar;
using namespace vellomar::bench;

namespace {

Measure ours(const QString& video, const std::string& base) {
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("bench-token"), KeychainKey::liAccessToken);
    keychain.save(QStringLiteral("2999-01-01T00:00:00Z"), KeychainKey::liTokenExpiry);
    keychain.save(QStringLiteral("urn:li:person:bench"), KeychainKey::liPersonId);
    DeploymentSettings settings;
    settings.linkedInRestHost = QString::fromStdString(base);
    // No real pauses: the bench times the transfer, not LinkedIn's processing waits.
    const CancellableWait waits([](std::chrono::milliseconds, std::stop_token) {},
                                [] { return QDateTime::currentDateTimeUtc(); });
    NativeLinkedInBackend backend(keychain, waits, settings);

    resetPeak();
    const auto started = std::chrono::steady_clock::now();
    backend.upload(QUrl::fromLocalFile(video), QStringLiteral("Bench"), QString(), QStringLiteral("PUBLIC"), false,
                   std::nullopt);
    BackendProgress progress;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        progress = backend.pollProgress();
    } while (progress.status == QLatin1String("uploading"));
    const Measure measure{secondsSince(started), peakKiB(), progress.status == QLatin1String("done")};
    if (!measure.ok) {
        std::fprintf(stderr, "LinkedIn run ended %s: %s\n", qPrintable(progress.status), qPrintable(progress.message));
    }
    return measure;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = takeRounds(argc, argv);
    const std::int64_t fileSize = (argc > 1 ? std::atoll(argv[1]) : 500) * mebibyte;
    // Forks: before any thread exists.
    const BenchServer server(linkedin_reference::answerFor(fileSize), {});

    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    QTemporaryDir work(benchFolder() + QStringLiteral("/linkedin-bench-XXXXXX"));
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    makeSparseFile(video, fileSize);
    const QString config = linkedin_reference::prepare(video, fileSize, server.base(), work.path());

    Rounds row;
    for (int round = 0; round < rounds; ++round) {
        row.measure([&] { return ours(video, server.base()); },
                    [&] { return linkedin_reference::curl(video, config); });
    }
    printRow("LinkedIn " + std::to_string(fileSize / mebibyte) + " MiB whole run", row);
    return row.ok() && row.oursPeakKiB() < peakLimitKiB ? 0 : 1;
}
