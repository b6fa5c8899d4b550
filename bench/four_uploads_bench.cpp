// One video to all four platforms at once from the window's logic: the real
// ContentView and its form, the services and the native backends, against
// local stand-ins of the platforms, Facebook and Instagram through the relay in
// its own process. Next to it, four curl processes at once send the same
// transfers, each after the same private copy where the run makes one, their
// parts cut beforehand from such a copy.
//
//   four_uploads_bench [MiB, default and at most 500: LinkedIn's limit] [--rounds N, default 3]
//
// Rounds alternate between the senders. Prints one row of the bench table,
// both throughputs and the main thread's lateness: a 1 ms timer on the
// window's thread, each firing's delay past its due time,
// during the batch and, for comparison, for a second on the idle window just
// before it; and the main thread's time on a CPU and waiting for one, which
// tells our own work from a busy machine. Targets: at least 0.9x curl's
// throughput, a peak under 128 MiB, no delay of 16 ms (a frame) or more; a
// missed one is marked. Exits 1 only when an upload fails.

#include "backends/meta/instagram_account.h"
#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "backends/native_linkedin_backend.h"
#include "backends/native_youtube_backend.h"
#include "backends/oauth/token_expiry.h"
#include "bench_measure.h"
#include "bench_server.h"
#include "core/notification_manager.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "linkedin_reference.h"
#include "meta_reference.h"
#include "platform/notifications/recording_notification_center.h"
#include "platform/preferences.h"
#include "platform/secrets/memory_secret_store.h"
#include "relay_process.h"
#include "stores/drafts_store.h"
#include "stores/upload_analytics_store.h"
#include "window/content_view.h"
#include "window/timer_scheduler.h"
#include "window/upload_view_model.h"
#include "youtube_reference.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

using namespace vellomar;
using namespace vellomar::bench;
using namespace std::chrono_literals;

namespace {

constexpr long peakTargetKiB = 128 * 1024;
constexpr double stallTargetMs = 16;
constexpr double ratioTarget = 0.9;
// A real window polls every 3 s; on loopback the whole batch takes about a second, so the
// window would mostly measure its own polling. A 10 ms pace sees the end within a hair of
// the last byte and makes the main thread do far more than a real one would.
constexpr std::chrono::milliseconds pollInterval{10};

// The calling thread's CPU time in milliseconds.
double threadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A 1 ms timer on the calling thread's event loop; each firing's delay past
// its due time (the previous firing plus 1 ms) is one sample. The thread's CPU
// time between two firings tells how much of a delay was its own work; the
// rest was waiting for a CPU.
class LatenessMeter {
public:
    LatenessMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1ms);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const auto now = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            samplesMs_.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(now - last_).count() - 1.0));
            longestWorkMs_ = std::max(longestWorkMs_, cpu - lastCpu_);
            last_ = now;
            lastCpu_ = cpu;
        });
    }

    void start() {
        last_ = std::chrono::steady_clock::now();
        lastCpu_ = threadCpuMs();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    const std::vector<double>& samplesMs() const { return samplesMs_; }
    double longestWorkMs() const { return longestWorkMs_; }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    double lastCpu_ = 0;
    double longestWorkMs_ = 0;
    std::vector<double> samplesMs_;
};

// The calling thread's time on a CPU and waiting for one, in milliseconds, from the scheduler's statistics.
std::pair<double, double> threadTimesMs() {
    std::ifstream statistics("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    statistics >> running >> waiting;
    return {running / 1e6, waiting / 1e6};
}

// What the window's thread went through, over every round.
struct MainThread {
    std::vector<double> latenessMs;      // during the batches
    std::vector<double> idleLatenessMs;  // in the second before each
    double runningMs = 0;
    double waitingMs = 0;
    double longestWorkMs = 0;  // CPU time between two firings during the batches
};

// The platforms' and the relay's addresses, and the instant pauses every backend shares.
struct Hosts {
    DeploymentSettings settings;
    // The stand-ins answer every processing check at once: nothing to wait for.
    CancellableWait waits{[](std::chrono::milliseconds, std::stop_token) {},
                          [] { return QDateTime::currentDateTimeUtc(); }};
};

void storeAccounts(KeychainManager& keychain) {
    const std::pair<KeychainKey, QString> items[] = {
        {KeychainKey::igAccessToken, QStringLiteral("ig-token")},
        {KeychainKey::igBusinessId, QStringLiteral("178")},
        {KeychainKey::fbAccessToken, QStringLiteral("fb-user-token")},
        {KeychainKey::fbPageToken, QStringLiteral("page-token")},
        {KeychainKey::fbPageId, QStringLiteral("111")},
        {KeychainKey::ytAccessToken, QStringLiteral("bench-access")},
        {KeychainKey::ytRefreshToken, QStringLiteral("bench-refresh")},
        {KeychainKey::ytTokenExpiry, TokenExpiry::text(QDateTime::currentDateTimeUtc().addDays(1))},
        {KeychainKey::liAccessToken, QStringLiteral("bench-token")},
        {KeychainKey::liTokenExpiry, QStringLiteral("2999-01-01T00:00:00Z")},
        {KeychainKey::liPersonId, QStringLiteral("urn:li:person:bench")},
    };
    for (const auto& [key, value] : items) {
        keychain.save(value, key);
    }
}

// The window's whole batch, from the Upload action to the batch's end as the
// window sees it, with the main thread's lateness meanwhile. The peak counts
// from the run's start: the curl lanes' threads of an earlier round are not ours.
Measure runWindow(const Hosts& hosts, const QString& video, std::int64_t size, const QString& folder,
                  MainThread& mainThread) {
    QTemporaryDir state(folder + QStringLiteral("/window-XXXXXX"));
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(state.filePath(QStringLiteral("preferences->ini")));
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(secrets, QStringLiteral("bench.vellomar"));
    storeAccounts(keychain);
    // Renewed just now: no renewal before the run.
    preferences->setDate(InstagramAccount::lastRefreshedKey, QDateTime::currentDateTimeUtc());
    UploadAnalyticsStore::Dependencies historyFiles;
    historyFiles.folder = state.path();
    historyFiles.preferences = preferences.get();
    UploadAnalyticsStore history(historyFiles);
    DraftsStore drafts(state.path());
    RecordingNotificationCenter center;
    NotificationManager notifier(center);

    PollSettings polling;
    polling.interval = pollInterval;
    const DeploymentSettings& settings = hosts.settings;
    LoopbackConfig loopback = LoopbackConfig::linkedIn();
    loopback.port = 0;
    // One client for the four, as the program has.
    const HttpClient http;
    InstagramService instagram(
        std::make_shared<NativeInstagramBackend>(keychain, hosts.waits, settings, preferences, http), settings,
        keychain, polling, http);
    YouTubeService youtube(std::make_shared<NativeYouTubeBackend>(keychain, hosts.waits, settings, UrlOpener(),
                                                                  YouTubeBackendOptions(), http),
                           keychain, polling);
    FacebookService facebook(std::make_shared<NativeFacebookBackend>(keychain, hosts.waits, settings, http), keychain,
                             polling);
    LinkedInService linkedin(
        std::make_shared<NativeLinkedInBackend>(keychain, hosts.waits, settings, UrlOpener(), loopback, http), keychain,
        polling);

    TimerScheduler scheduler;
    ContentView::Environment environment;
    environment.scheduler = &scheduler;
    environment.services = {&facebook, &instagram, &linkedin, &youtube};
    environment.preferences = preferences.get();
    environment.keychain = &keychain;
    environment.drafts = &drafts;
    environment.history = &history;
    environment.notifier = &notifier;
    environment.deployment = &settings;
    auto window = std::make_unique<ContentView>(environment);
    UploadViewModel& form = window->vm();
    form.setSelectedPlatforms({Platform::facebook, Platform::instagram, Platform::linkedin, Platform::youtube});
    form.setVideoURL(QUrl::fromLocalFile(video));
    form.setTitle(QStringLiteral("Bench"));
    form.setCaption(QStringLiteral("Four at once #bench"));

    QEventLoop loop;
    QObject::connect(&window->run(), &BatchRun::didFinalizeUploadBatchChanged, &loop, [&] {
        if (window->run().didFinalizeUploadBatch()) loop.quit();
    });
    QTimer::singleShot(20min, &loop, &QEventLoop::quit);
    LatenessMeter idle;
    idle.start();
    QEventLoop idleLoop;
    QTimer::singleShot(1s, &idleLoop, &QEventLoop::quit);
    idleLoop.exec();
    idle.stop();
    mainThread.idleLatenessMs.insert(mainThread.idleLatenessMs.end(), idle.samplesMs().begin(), idle.samplesMs().end());

    LatenessMeter meter;
    resetPeak();
    const auto [runningBefore, waitingBefore] = threadTimesMs();
    const auto started = std::chrono::steady_clock::now();
    // Started before the Upload action, so a long dispatch shows as lateness.
    meter.start();
    window->startUpload();
    if (!window->run().didFinalizeUploadBatch()) loop.exec();
    Measure measure{secondsSince(started), peakKiB(), window->run().didFinalizeUploadBatch()};
    meter.stop();
    const auto [runningAfter, waitingAfter] = threadTimesMs();
    mainThread.runningMs += runningAfter - runningBefore;
    mainThread.waitingMs += waitingAfter - waitingBefore;
    mainThread.latenessMs.insert(mainThread.latenessMs.end(), meter.samplesMs().begin(), meter.samplesMs().end());
    mainThread.longestWorkMs = std::max(mainThread.longestWorkMs, meter.longestWorkMs());

    for (const Platform platform : window->run().batch() ? window->run().batch()->platforms : QList<Platform>()) {
        const UploadProgress result = window->run().uploadResults().value(platform);
        if (result.kind() != UploadProgress::Kind::done) {
            std::fprintf(stderr, "%s did not finish: %s\n", qPrintable(displayName(platform)),
                         qPrintable(result.message()));
            measure.ok = false;
        }
    }
    // The YouTube stand-in's id counts the bytes it received.
    const auto youtubeLink = window->run().uploadResults().value(Platform::youtube).url();
    measure.ok = measure.ok && window->run().uploadResults().size() == 4 && youtubeLink &&
                 youtubeLink->toString().endsWith(youtube_reference::receivedId(size));
    window.reset();
    return measure;
}

// What the four curl processes send, prepared before the clock, each lane in
// a folder of its own: the parts hold the bytes of a private copy, as ours do.
struct CurlLanes {
    QString linkedInConfig;
    QString facebookFolder;
    QString instagramFolder;
    std::vector<QString> facebookParts;
    std::vector<QString> instagramParts;
};

CurlLanes prepareLanes(const std::string& linkedInBase, const QString& video, std::int64_t size,
                       const QString& folder) {
    CurlLanes lanes;
    const auto laneFolder = [&](const QString& name) {
        QDir(folder).mkdir(name);
        return folder + QLatin1Char('/') + name;
    };
    lanes.linkedInConfig =
        linkedin_reference::prepare(video, size, linkedInBase, laneFolder(QStringLiteral("linkedin")));
    lanes.facebookFolder = laneFolder(QStringLiteral("facebook"));
    lanes.instagramFolder = laneFolder(QStringLiteral("instagram"));
    lanes.facebookParts = meta_reference::prepareParts(video, lanes.facebookFolder);
    lanes.instagramParts = meta_reference::prepareParts(video, lanes.instagramFolder);
    return lanes;
}

// The same four transfers by four curl processes at once. The peak is the
// four processes' peaks added up.
Measure runCurl(const Hosts& hosts, const std::string& googleBase, const CurlLanes& prepared, const QString& video,
                std::int64_t size, const QString& folder) {
    const RelayUploader relay{hosts.settings.relayUrl, hosts.settings.relayToken};
    std::array<Measure, 4> lanes;
    const auto started = std::chrono::steady_clock::now();
    {
        std::array<std::jthread, 4> threads{
            std::jthread([&] { lanes[0] = youtube_reference::curl(googleBase, video, size, folder); }),
            std::jthread([&] { lanes[1] = linkedin_reference::curl(video, prepared.linkedInConfig); }),
            std::jthread([&] {
                lanes[2] = meta_reference::curlParts(relay, video, prepared.facebookParts, prepared.facebookFolder);
            }),
            std::jthread([&] {
                lanes[3] = meta_reference::curlParts(relay, video, prepared.instagramParts, prepared.instagramFolder);
            }),
        };
    }
    Measure measure{secondsSince(started), 0, true};
    for (const Measure& lane : lanes) {
        measure.peakKiB += lane.peakKiB;
        measure.ok = measure.ok && lane.ok;
    }
    return measure;
}

double percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at];
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
    const int rounds = takeRounds(argc, argv);
    const std::int64_t size = std::clamp<std::int64_t>(argc > 1 ? std::atoll(argv[1]) : 500, 1, 500) * mebibyte;
    // Forks: before any thread exists.
    const BenchServer google(&youtube_reference::answer, {});
    const BenchServer linkedIn(linkedin_reference::answerFor(size), {});
    const BenchServer graph(&meta_reference::graphAnswer, {});

    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    QTemporaryDir work(benchFolder() + QStringLiteral("/four-bench-XXXXXX"));
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    makeDenseFile(video, size);  // the YouTube lanes read the video itself
    const RelayProcess relay(QStringLiteral(VELLOMAR_RELAY_EXECUTABLE), work.filePath(QStringLiteral("relay")),
                             work.filePath(QStringLiteral("relay.log")));

    Hosts hosts;
    hosts.settings.googleSignInHost = hosts.settings.googleTokenHost = hosts.settings.googleApiHost =
        QString::fromStdString(google.base());
    hosts.settings.linkedInSignInHost = hosts.settings.linkedInRestHost = QString::fromStdString(linkedIn.base());
    hosts.settings.graphApiHost = hosts.settings.instagramGraphHost = QString::fromStdString(graph.base());
    hosts.settings.relayUrl = relay.base();
    hosts.settings.relayToken = relay.token();

    const CurlLanes lanes = prepareLanes(linkedIn.base(), video, size, work.path());
    Rounds row;
    MainThread mainThread;
    for (int round = 0; round < rounds; ++round) {
        row.measure([&] { return runWindow(hosts, video, size, work.path(), mainThread); },
                    [&] { return runCurl(hosts, google.base(), lanes, video, size, work.path()); });
    }

    printRow("Four at once, " + std::to_string(size / mebibyte) + " MiB each (window)", row);
    const double total = 4.0 * static_cast<double>(size) / mebibyte;
    const double ratio = row.oursMedian() > 0 ? row.referenceMedian() / row.oursMedian() : 0;
    const auto worstOf = [](const std::vector<double>& samples) {
        return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
    };
    const double worst = worstOf(mainThread.latenessMs);
    printNote(
        QString::asprintf("throughput: ours %.0f MiB/s, curl %.0f MiB/s (medians of %d; curl peak: the four added up)",
                          total / row.oursMedian(), total / row.referenceMedian(), rounds)
            .toStdString());
    printNote(QString::asprintf("main thread late by at most %.1f ms, p99 %.2f ms (1 ms timer, %zu firings)", worst,
                                percentile(mainThread.latenessMs, 0.99), mainThread.latenessMs.size())
                  .toStdString());
    printNote(QString::asprintf("  idle window just before: at most %.1f ms, p99 %.2f ms",
                                worstOf(mainThread.idleLatenessMs), percentile(mainThread.idleLatenessMs, 0.99))
                  .toStdString());
    printNote(
        QString::asprintf("  main thread over the batches: %.0f ms on a CPU, %.0f ms waiting for one; its longest",
                          mainThread.runningMs, mainThread.waitingMs)
            .toStdString());
    printNote(QString::asprintf("  work between two firings: %.1f ms of CPU", mainThread.longestWorkMs).toStdString());
    printNote(QString::asprintf("targets: median ratio >= %.1fx %s, peak < 128 MiB %s, lateness < %.0f ms %s",
                                ratioTarget, verdict(ratio >= ratioTarget), verdict(row.oursPeakKiB() < peakTargetKiB),
                                stallTargetMs, verdict(worst < stallTargetMs))
                  .toStdString());
    return row.ok() ? 0 : 1;
}
