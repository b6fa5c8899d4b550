/*
 * Drives the Facebook, Instagram, LinkedIn and YouTube services against strict fake backends and
 * checks what each shows through progress() and the progressChanged signal. A service is started
 * with upload(), then reads its backend's pollProgress() at the PollSettings interval and turns
 * each record into an UploadProgress. It stops reading on a final state, a cancel, a new start or
 * a used-up time budget. The fixture owns the clock that PollSettings reads, so budget tests move
 * time by hand instead of waiting. Because the fakes are StrictMock, any backend call a test did
 * not expect fails it, which is how these tests prove that polling really stopped.
 */
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "fake_backends.h"
#include "platform/http/network_error.h"
#include "platform/secrets/memory_secret_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::StrictMock;
using ::testing::Throw;

namespace {

// Bytes in one mebibyte; the file sizes below are multiples of it.
constexpr std::int64_t MB = 1048576;
// The message the Facebook and Instagram services set themselves as soon as upload() returns,
// before any read has happened.
const QString starting = QStringLiteral("Starting upload\u2026");

// Every value observers were told of, in order.
class ProgressLog {
public:
    // Reads progress() when the signal fires rather than taking a signal argument, so the log
    // holds one entry per emission; a change that emits nothing leaves no trace, which the tests
    // use to prove silence.
    explicit ProgressLog(PlatformService& service) {
        QObject::connect(&service, &PlatformService::progressChanged, &service,
                         [this, &service] { seen.push_back(service.progress()); });
    }
    std::vector<UploadProgress> seen;
};

class ServiceUpload : public ::testing::Test {
protected:
    // A 1 ms interval lets several reads happen within the tests' short event windows; tests that
    // must see a single read raise it to an hour before building a service.
    ServiceUpload() {
        polling.interval = std::chrono::milliseconds(1);
        // The services take their time from this lambda, which reads the fixture's now by
        // reference, so a test can move the clock between reads.
        polling.now = [this] { return now; };
    }

    // A sparse file of the given size: the budget is measured from disk.
    QUrl video(std::int64_t bytes = 1000) {
        // The size is part of the name, so each distinct size gets its own file while repeated
        // calls with the same size reopen and resize the same one.
        const QString path = dir.filePath(QStringLiteral("clip-%1.mp4").arg(bytes));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(bytes);
        return QUrl::fromLocalFile(path);
    }

    QTemporaryDir dir;
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain{store};
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    PollSettings polling;
    // Any call without a matching EXPECT_CALL fails the test; tests that need a fresh backend for
    // each case build their own instead of reusing these.
    std::shared_ptr<StrictMock<FakeFacebookBackend>> facebookBackend =
        std::make_shared<StrictMock<FakeFacebookBackend>>();
    std::shared_ptr<StrictMock<FakeLinkedInBackend>> linkedInBackend =
        std::make_shared<StrictMock<FakeLinkedInBackend>>();
    std::shared_ptr<StrictMock<FakeYouTubeBackend>> youTubeBackend = std::make_shared<StrictMock<FakeYouTubeBackend>>();
};

TEST_F(ServiceUpload, EachStartPassesItsArgumentsAndShowsItsFirstMessage) {
    auto instagramBackend = std::make_shared<StrictMock<FakeInstagramBackend>>();
    FacebookService facebook(facebookBackend, keychain, polling);
    InstagramService instagram(instagramBackend, DeploymentSettings{}, keychain, polling);
    LinkedInService linkedIn(linkedInBackend, keychain, polling);
    YouTubeService youTube(youTubeBackend, keychain, polling);
    const QUrl clip = video();
    const std::optional<QUrl> cover = QUrl::fromLocalFile(QStringLiteral("/tmp/cover.jpg"));
    UploadMetadata metadata;
    metadata.title = QStringLiteral("Title");
    metadata.youtubePlaylistId = QStringLiteral("PL1");

    const QString caption = QStringLiteral("Caption"), title = QStringLiteral("Title");
    const QString visibility = QStringLiteral("PUBLIC");
    // Each backend must receive exactly what its service was given, in that backend's own
    // parameter order: LinkedIn takes the title before the caption, Facebook after it.
    EXPECT_CALL(*facebookBackend, upload(clip, caption, title, true, cover));
    EXPECT_CALL(*instagramBackend, upload(clip, caption, false, cover));
    EXPECT_CALL(*linkedInBackend, upload(clip, title, caption, visibility, true, cover));
    // Only the playlist id is matched; the rest of the metadata may differ.
    EXPECT_CALL(*youTubeBackend,
                upload(clip, ::testing::Field(&UploadMetadata::youtubePlaylistId, QStringLiteral("PL1"))));
    // The first read comes only once the start has returned; here the backends have not moved on.
    EXPECT_CALL(*facebookBackend, pollProgress()).WillRepeatedly(Return(record("uploading", 0, starting)));
    EXPECT_CALL(*instagramBackend, pollProgress()).WillRepeatedly(Return(record("uploading", 0, starting)));
    EXPECT_CALL(*linkedInBackend, pollProgress())
        .WillRepeatedly(Return(record("uploading", 0, QStringLiteral("Connecting to LinkedIn\u2026"))));
    EXPECT_CALL(*youTubeBackend, pollProgress())
        .WillRepeatedly(Return(record("uploading", 0, QStringLiteral("Connecting to YouTube\u2026"))));

    facebook.upload(clip, caption, title, true, cover);
    instagram.upload(clip, caption, false, cover);
    linkedIn.upload(clip, title, caption, visibility, true, cover);
    youTube.upload(clip, metadata);

    // Read straight after the starts, before any event runs, so these are each service's own
    // opening message, not a polled one.
    EXPECT_EQ(facebook.progress(), UploadProgress::uploading(0, starting));
    EXPECT_EQ(instagram.progress(), UploadProgress::uploading(0, starting));
    EXPECT_EQ(linkedIn.progress(), UploadProgress::uploading(0, QStringLiteral("Connecting to LinkedIn\u2026")));
    EXPECT_EQ(youTube.progress(), UploadProgress::uploading(0, QStringLiteral("Connecting to YouTube\u2026")));
    // After 20 ms of reads at 1 ms, Facebook still shows the same value because every record
    // repeats the opening message.
    processEventsFor(20);
    EXPECT_EQ(facebook.progress(), UploadProgress::uploading(0, starting));
}

TEST_F(ServiceUpload, StartWhileUploadingChangesNothing) {
    // With an hour between reads, only the first read happens during this test.
    polling.interval = std::chrono::hours(1);
    FacebookService facebook(facebookBackend, keychain, polling);
    EXPECT_CALL(*facebookBackend, upload(_, _, _, _, _)).Times(1);
    EXPECT_CALL(*facebookBackend, pollProgress()).WillOnce(Return(record("uploading", 10, QStringLiteral("Sending…"))));
    facebook.upload(video(), {}, {}, false, std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return facebook.progress().percent() == 10; }));

    ProgressLog log(facebook);
    // This start arrives while the first run is at 10%; the single expected upload shows it never
    // reaches the backend, and the empty log shows nobody was notified.
    facebook.upload(video(), {}, {}, false, std::nullopt);
    processEventsFor(20);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(facebook.progress(), UploadProgress::uploading(10, QStringLiteral("Sending…")));
}

TEST_F(ServiceUpload, RepeatedRecordsNotifyOnceAndAFinalStateEndsPolling) {
    FacebookService facebook(facebookBackend, keychain, polling);
    const QString url = QStringLiteral("https://www.facebook.com/reel/1");
    EXPECT_CALL(*facebookBackend, upload(_, _, _, _, _));
    {
        InSequence order;
        EXPECT_CALL(*facebookBackend, pollProgress())
            .WillOnce(Return(record("uploading", 10, QStringLiteral("Sending…"))))
            .WillOnce(Return(record("uploading", 10, QStringLiteral("Sending…"))))
            .WillOnce(Return(record("uploading", 55, QStringLiteral("Sending…"))))
            .WillOnce(Return(record("done", 100, QStringLiteral("Done"), url)));
    }
    facebook.upload(video(), {}, {}, false, std::nullopt);
    // Attached after the start, so the opening message is not logged and the first entry comes
    // from the first read.
    ProgressLog log(facebook);
    ASSERT_TRUE(processEventsUntil([&] { return facebook.progress().isFinal(); }));
    processEventsFor(20);  // a fifth read would break the strict fake

    // The second 10% record equals the state already shown and is not announced again.
    EXPECT_THAT(log.seen, ::testing::ElementsAre(UploadProgress::uploading(10, QStringLiteral("Sending…")),
                                                 UploadProgress::uploading(55, QStringLiteral("Sending…")),
                                                 UploadProgress::done(QUrl(url))));

    // A finished platform starts afresh.
    EXPECT_CALL(*facebookBackend, upload(_, _, _, _, _));
    // The new start is accepted because the previous run ended with done.
    EXPECT_CALL(*facebookBackend, pollProgress()).WillOnce(Return(record("error", 0, QStringLiteral("No"))));
    facebook.upload(video(), {}, {}, false, std::nullopt);
    // Checked before any event runs, so this is the reset opening message, not the error record.
    EXPECT_EQ(facebook.progress(), UploadProgress::uploading(0, starting));
    ASSERT_TRUE(processEventsUntil([&] { return facebook.progress().isFinal(); }));
}

TEST_F(ServiceUpload, RecordsMapToProgress) {
    struct Case {
        BackendProgress read;
        UploadProgress shown;
    };
    const QString stopped = QStringLiteral("Upload monitoring stopped.");
    // Statuses match exactly and case-sensitively; idle, cancelled and capitalised spellings all
    // become the same stopped failure with no detail. A done record keeps its URL only for a real
    // link, and an error keeps its detail only when one is given.
    const Case cases[] = {
        {record("done", 100, {}, QStringLiteral("https://youtu.be/abc")),
         UploadProgress::done(QUrl(QStringLiteral("https://youtu.be/abc")))},
        {record("done", 100, {}, QStringLiteral("not a link")), UploadProgress::done(std::nullopt)},
        {record("done", 100, {}, {}), UploadProgress::done(std::nullopt)},
        {record("error", 0, QStringLiteral("Quota"), {}, QStringLiteral("403 quota")),
         UploadProgress::failed(QStringLiteral("Quota"), QStringLiteral("403 quota"))},
        {record("error", 0, QStringLiteral("Quota")), UploadProgress::failed(QStringLiteral("Quota"), std::nullopt)},
        {record("idle", 0, QStringLiteral("Cancelled.")), UploadProgress::failed(stopped, std::nullopt)},
        {record("cancelled", 0, QStringLiteral("Cancelled.")), UploadProgress::failed(stopped, std::nullopt)},
        {record("Done", 100, {}, QStringLiteral("https://youtu.be/abc")),
         UploadProgress::failed(stopped, std::nullopt)},
        {record("Uploading", 40), UploadProgress::failed(stopped, std::nullopt)},
    };
    for (const Case& c : cases) {
        // A fresh backend and service per case, so each case's single WillOnce read is its own.
        auto backend = std::make_shared<StrictMock<FakeYouTubeBackend>>();
        YouTubeService youTube(backend, keychain, polling);
        EXPECT_CALL(*backend, upload(_, _));
        EXPECT_CALL(*backend, pollProgress()).WillOnce(Return(c.read));
        youTube.upload(video(), {});
        ASSERT_TRUE(processEventsUntil([&] { return youTube.progress().isFinal(); })) << c.read.status.toStdString();
        // A second read would exceed the WillOnce and fail, so these 5 ms prove that a final state
        // ended polling.
        processEventsFor(5);
        EXPECT_EQ(youTube.progress(), c.shown) << c.read.status.toStdString() << " " << c.read.url.toStdString();
    }
}

TEST_F(ServiceUpload, BudgetRunsOutBeforeTheNextRead) {
    struct Case {
        Platform platform;
        std::int64_t bytes;
        int budget;
        const char* sentence;
    };
    // These budgets agree with UploadTimeouts: 100 MB is under the 250 MB floor and gets 300 s,
    // LinkedIn's 500 MB gets 1100 s, and each sentence rounds its budget up to whole minutes.
    const Case cases[] = {
        {Platform::facebook, 100 * MB, 300, "Upload timed out after 5 minutes."},
        {Platform::linkedin, 500 * MB, 1100, "Upload timed out after 19 minutes."},
    };
    const QDateTime start = now;
    for (const Case& c : cases) {
        // Reset for each case because the read lambda leaves the clock past the previous budget.
        now = start;
        auto facebookFake = std::make_shared<StrictMock<FakeFacebookBackend>>();
        auto linkedInFake = std::make_shared<StrictMock<FakeLinkedInBackend>>();
        FacebookService facebook(facebookFake, keychain, polling);
        LinkedInService linkedIn(linkedInFake, keychain, polling);
        // Both services exist in each case, so both fakes need expectations: the one never started
        // expects zero uploads, and its repeated pollProgress expectation allows zero reads.
        PlatformService& service = c.platform == Platform::facebook ? static_cast<PlatformService&>(facebook)
                                                                    : static_cast<PlatformService&>(linkedIn);
        int reads = 0;
        // Each read moves the clock: the second happens at the last moment of the budget,
        // the third cycle starts one second past it, when the record would already say done.
        const auto read = [&] {
            ++reads;
            // For Facebook the first read moves the clock to start + 300 s and the second to start
            // + 301 s; the second read itself ran at exactly 300 s, so the budget's last second
            // still allows a read.
            now = start.addSecs(c.budget + reads - 1);
            return reads < 3 ? record("uploading", 10 * reads)
                             : record("done", 100, {}, QStringLiteral("https://x.y/1"));
        };
        EXPECT_CALL(*facebookFake, upload(_, _, _, _, _)).Times(c.platform == Platform::facebook ? 1 : 0);
        EXPECT_CALL(*linkedInFake, upload(_, _, _, _, _, _)).Times(c.platform == Platform::linkedin ? 1 : 0);
        EXPECT_CALL(*facebookFake, pollProgress()).WillRepeatedly(Invoke(read));
        EXPECT_CALL(*linkedInFake, pollProgress()).WillRepeatedly(Invoke(read));
        if (c.platform == Platform::facebook) {
            facebook.upload(video(c.bytes), {}, {}, false, std::nullopt);
        } else {
            linkedIn.upload(video(c.bytes), {}, {}, {}, false, std::nullopt);
        }
        ASSERT_TRUE(processEventsUntil([&] { return service.progress().isFinal(); }));
        processEventsFor(5);
        // A third read would have returned done; two reads ending in a timeout failure show that
        // the budget is checked before reading.
        EXPECT_EQ(reads, 2);
        // The backend's upload is left running: a strict fake refuses any cancel.
        EXPECT_EQ(service.progress(), UploadProgress::failed(QString::fromUtf8(c.sentence), std::nullopt));
    }
}

TEST_F(ServiceUpload, CancelGoesStraightFromUploadingToCancelled) {
    for (const bool duringRead : {false, true}) {
        // In the sleeping case the hour-long interval makes the cancel land between reads; in the
        // read case 1 ms lets the second read start, and the cancel comes from inside it.
        polling.interval = duringRead ? std::chrono::milliseconds(1) : std::chrono::hours(1);
        auto backend = std::make_shared<StrictMock<FakeLinkedInBackend>>();
        LinkedInService linkedIn(backend, keychain, polling);
        ProgressLog log(linkedIn);
        int reads = 0;
        EXPECT_CALL(*backend, upload(_, _, _, _, _, _));
        EXPECT_CALL(*backend, pollProgress()).WillRepeatedly(Invoke([&] {
            if (++reads == 2 && duringRead) {
                linkedIn.cancel();  // the user cancels while this read is on its way back
                // This error arrives after the cancel and must be dropped; the log below shows it
                // never became the shown state.
                return record("error", 0, QStringLiteral("Late"));
            }
            return record("uploading", 30, QStringLiteral("Sending…"));
        }));
        {
            InSequence order;
            EXPECT_CALL(*backend, cancelUpload());
            EXPECT_CALL(*backend, resetProgress());
        }
        linkedIn.upload(video(), {}, {}, {}, false, std::nullopt);
        ASSERT_TRUE(processEventsUntil([&] { return reads >= 1; }));
        if (!duringRead) {
            linkedIn.cancel();
        }
        ASSERT_TRUE(processEventsUntil([&] { return linkedIn.progress().isFinal(); }));
        processEventsFor(20);

        // No read follows the cancel in either case.
        EXPECT_EQ(reads, duringRead ? 2 : 1);
        // The log was attached before the start, so it begins with LinkedIn's opening message and
        // goes straight from 30% to cancelled with no failure in between.
        EXPECT_THAT(log.seen,
                    ::testing::ElementsAre(UploadProgress::uploading(0, QStringLiteral("Connecting to LinkedIn\u2026")),
                                           UploadProgress::uploading(30, QStringLiteral("Sending…")),
                                           UploadProgress::cancelled()))
            << (duringRead ? "during a read" : "while sleeping");
    }
}

TEST_F(ServiceUpload, CancelResetsEvenWhenTheBackendFailsToCancel) {
    YouTubeService youTube(youTubeBackend, keychain, polling);
    InSequence order;
    EXPECT_CALL(*youTubeBackend, cancelUpload()).WillOnce(Throw(std::runtime_error("stuck")));
    EXPECT_CALL(*youTubeBackend, resetProgress()).WillOnce(Throw(std::runtime_error("stuck too")));
    // No upload was started, yet cancel still calls the backend; both calls throw, and the test
    // passes only if cancel() absorbs both and still ends in cancelled.
    youTube.cancel();
    EXPECT_EQ(youTube.progress(), UploadProgress::cancelled());
}

TEST_F(ServiceUpload, ANewStartSilencesThePreviousWatch) {
    // An hour between reads keeps each watch to one read, so reads reaching 2 means the second
    // start's own first read.
    polling.interval = std::chrono::hours(1);
    FacebookService facebook(facebookBackend, keychain, polling);
    const QUrl clip = video();
    int reads = 0;
    EXPECT_CALL(*facebookBackend, upload(_, _, _, _, _)).Times(2);
    EXPECT_CALL(*facebookBackend, pollProgress()).WillRepeatedly(Invoke([&] {
        if (++reads == 1) {
            // While this read is out, the window clears the card and starts the platform again.
            facebook.setProgress(UploadProgress::idle());
            // Because the card was cleared to idle first, this start is accepted and reaches the
            // backend, as the two expected upload calls require.
            facebook.upload(clip, {}, {}, false, std::nullopt);
            // The old watch's result; it must be dropped, so no failure appears in the log.
            return record("error", 0, QStringLiteral("Old run"));
        }
        return record("uploading", 5, starting);
    }));
    ProgressLog log(facebook);
    facebook.upload(clip, {}, {}, false, std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return reads == 2; }));
    processEventsFor(20);
    // First start, the cleared card, the second start, then the second watch's 5% read.
    EXPECT_THAT(log.seen,
                ::testing::ElementsAre(UploadProgress::uploading(0, starting), UploadProgress::idle(),
                                       UploadProgress::uploading(0, starting), UploadProgress::uploading(5, starting)));
}

TEST_F(ServiceUpload, AFailedYouTubeStartFailsWithoutPolling) {
    struct Case {
        std::function<void()> fail;
        const char* shown;
    };
    const Case cases[] = {
        {[] { throw NetworkError(NetworkError::Kind::connectionLost, QStringLiteral("reset by peer")); },
         "No internet connection \u2014 check your network and try again."},
        {[] { throw std::runtime_error("odd"); }, "Upload failed. Check your YouTube authentication in Settings."},
    };
    for (const Case& c : cases) {
        auto backend = std::make_shared<StrictMock<FakeYouTubeBackend>>();
        YouTubeService youTube(backend, keychain, polling);
        // The backend's start throws, so the service must go straight to failed without ever
        // reading.
        EXPECT_CALL(*backend, upload(_, _)).WillOnce(Invoke([&](const QUrl&, const UploadMetadata&) { c.fail(); }));
        youTube.upload(video(), {});
        processEventsFor(20);  // a read would break the strict fake
        EXPECT_EQ(youTube.progress(), UploadProgress::failed(QString::fromUtf8(c.shown), std::nullopt));
    }
}

}  // namespace
