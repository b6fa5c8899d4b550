// One video to all four platforms from the window's logic: real backends and
// services against fake platforms and an in-process relay, real stores in a
// temporary folder, a recording notification centre and hand-driven time.

#include "backends/meta/instagram_account.h"
#include "backends/oauth/token_expiry.h"
#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "backends/native_linkedin_backend.h"
#include "backends/native_youtube_backend.h"
#include "backends/youtube/youtube_token_keeper.h"
#include "core/notification_manager.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "fakes/fake_server.h"
#include "platform/http/http_client.h"
#include "platform/notifications/recording_notification_center.h"
#include "platform/preferences.h"
#include "platform/secrets/memory_secret_store.h"
#include "relay/running_relay.h"
#include "stores/drafts_store.h"
#include "stores/upload_analytics_store.h"
#include "window/content_view.h"
#include "window/manual_scheduler.h"
#include "window/upload_view_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using namespace std::chrono_literals;
using testing::FakeReply;
using testing::FakeServer;
using testing::RecordedRequest;

// Short names for the four platforms, used when selecting, cancelling and checking progress.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;

// One fixed moment. The backends' clock reads it through the waits built in SetUp, the stored
// YouTube expiry is set one hour after it, and the Instagram last-renewal date is set to it.
const QDateTime backendClock(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
// LinkedIn's status path. The fake reply, the stall in the partial-success test and the wait that
// times its cancel all use it.
const std::string linkedinVideoStatus = "/rest/videos/urn:li:video:V1";

// Runs the event loop until `done` holds, within a generous real-time bound.
bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Gives up and returns false after 60 000 ms of real time. Each round runs pending events
        // for at most 5 ms before checking again.
        if (clock.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// What a platform does with the relay address it is given: fetch the file.
QByteArray fetch(const QString& url) {
    HttpRequest request;
    request.url = url.toUtf8();
    // A blocking request. Only the body is kept, and the tests compare it byte for byte with the
    // clip.
    return HttpClient().send(request).body;
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clip must exist before servePlatforms, which reads its size for LinkedIn's upload
        // instructions. Accounts are stored before any service is built.
        ASSERT_TRUE(makeClip());
        storeAccounts();
        servePlatforms();

        // Pauses return at once on a clock that stands still: processing waits cost nothing.
        const CancellableWait waits([](std::chrono::milliseconds, std::stop_token) {}, [] { return backendClock; });
        DeploymentSettings settings;
        // Every platform host points at the one fake server, and the relay settings point at the
        // in-process relay with its token.
        settings.graphApiHost = settings.instagramGraphHost = QString::fromLatin1(platforms.base());
        settings.googleSignInHost = settings.googleTokenHost = settings.googleApiHost =
            QString::fromLatin1(platforms.base());
        settings.linkedInSignInHost = settings.linkedInRestHost = QString::fromLatin1(platforms.base());
        settings.relayUrl = relay.base();
        settings.relayToken = QString::fromLatin1(testing::RunningRelay::token);
        settings.metaAppId = QStringLiteral("123456789012345");
        settings.metaAppSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
        settings.googleClientId = QStringLiteral("client.apps.googleusercontent.com");
        settings.googleClientSecret = QStringLiteral("GOCSPX-secret");
        settings.linkedInClientId = QStringLiteral("client-id");
        settings.linkedInClientSecret = QStringLiteral("client-secret");

        PollSettings polling;
        // A 5 ms poll interval keeps status polling quick in real time.
        polling.interval = 5ms;
        instagram = std::make_unique<InstagramService>(
            std::make_shared<NativeInstagramBackend>(keychain, waits, settings, preferences), settings, keychain,
            polling);
        youtube = std::make_unique<YouTubeService>(
            std::make_shared<NativeYouTubeBackend>(keychain, waits, settings, UrlOpener()), keychain, polling);
        facebook = std::make_unique<FacebookService>(std::make_shared<NativeFacebookBackend>(keychain, waits, settings),
                                                     keychain, polling);
        LoopbackConfig loopback = LoopbackConfig::linkedIn();
        loopback.port = 0;
        linkedin = std::make_unique<LinkedInService>(
            std::make_shared<NativeLinkedInBackend>(keychain, waits, settings, UrlOpener(), loopback), keychain,
            polling);

        ContentView::Environment environment;
        // The window receives all four services plus the shared stores, notifier and manual
        // scheduler. Later checks read results back through these same members.
        environment.services = {facebook.get(), instagram.get(), linkedin.get(), youtube.get()};
        environment.preferences = preferences.get();
        environment.keychain = &keychain;
        environment.drafts = &drafts;
        environment.history = &history;
        environment.notifier = &notifier;
        environment.scheduler = &scheduler;
        window = std::make_unique<ContentView>(environment);
    }

    void TearDown() override {
        // The window goes first. Then any replies held by a stall, as in the partial-success test,
        // are let go.
        window.reset();
        platforms.releaseStalls();
    }

    // A one-second clip made by the ffmpeg tool.
    bool makeClip() {
        clip = folder.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                "testsrc=duration=1:size=64x64:rate=10", "-pix_fmt", "yuv420p", clip});
        // Succeeds only if ffmpeg exits within 60 s with code 0 and leaves a non-empty file. SetUp
        // asserts this, so without ffmpeg every test here fails.
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(clip).size() > 0;
    }

    void storeAccounts() {
        // Keychain entries for all four platforms. The tokens here reappear in the last test's
        // list of texts that must show up nowhere.
        const std::pair<KeychainKey, QString> items[] = {
            {KeychainKey::igAccessToken, QStringLiteral("ig-token")},
            {KeychainKey::igBusinessId, QStringLiteral("178")},
            {KeychainKey::fbAccessToken, QStringLiteral("fb-user-token")},
            {KeychainKey::fbPageToken, QStringLiteral("page-token")},
            {KeychainKey::fbPageId, QStringLiteral("111")},
            {KeychainKey::ytAccessToken, QStringLiteral("ya29.access")},
            {KeychainKey::ytRefreshToken, QStringLiteral("1//refresh")},
            {KeychainKey::ytTokenExpiry, TokenExpiry::text(backendClock.addSecs(3600))},
            {KeychainKey::liAccessToken, QStringLiteral("li-token")},
            {KeychainKey::liRefreshToken, QStringLiteral("li-refresh")},
            {KeychainKey::liTokenExpiry, QStringLiteral("2099-01-01T00:00:00Z")},
            {KeychainKey::liPersonId, QStringLiteral("urn:li:person:abc")},
        };
        for (const auto& [key, value] : items) {
            keychain.save(value, key);
        }
        // The Instagram token was renewed just now: no renewal before the run.
        preferences->setDate(InstagramAccount::lastRefreshedKey, backendClock);
    }

    // The four platforms' public interfaces on one fake host.
    void servePlatforms() {
        // YouTube: a resumable session, then the video in one PUT.
        FakeReply opened = FakeReply::json("{}");
        // The Location header sends the upload to a session path on the same fake host. Its PUT
        // answers with id abc, the id the first test expects in the YouTube watch address.
        opened.headers.emplace("Location", platforms.url("/upload/session/1").toStdString());
        platforms.reply("POST", "/upload/youtube/v3/videos", opened);
        platforms.reply("PUT", "/upload/session/1", FakeReply::json(R"({"id":"abc"})", 201));

        // LinkedIn: one part covering the whole file, processing, the post.
        const std::int64_t size = QFileInfo(clip).size();
        // The instructions name one part spanning bytes 0 to size - 1. For a 1000-byte clip,
        // lastByte is 999, and the single PUT below carries the whole file.
        platforms.on("POST", "/rest/videos", [this, size](const RecordedRequest& request) {
            // Only the initializeUpload action gets instructions; any other action on this path
            // gets an empty object.
            if (request.queryValue("action") != "initializeUpload") {
                return FakeReply::json("{}");
            }
            return FakeReply::json(R"({"value":{"video":"urn:li:video:V1","uploadInstructions":[{"uploadUrl":")" +
                                   platforms.url("/upload/part/0").toStdString() + R"(","firstByte":0,"lastByte":)" +
                                   std::to_string(size - 1) + "}]}}");
        });
        FakeReply part = FakeReply::json("", 200);
        part.headers.emplace("etag", "W/\"" + std::string(31, 'a') + "0\"");
        platforms.reply("PUT", "/upload/part/0", part);
        platforms.reply("GET", linkedinVideoStatus, FakeReply::json(R"({"status":"AVAILABLE"})"));
        FakeReply created = FakeReply::json("", 201);
        // The share id arrives percent-encoded in this header. The post lookup below and the first
        // test's expected LinkedIn address use the decoded urn:li:share:77.
        created.headers.emplace("x-restli-id", "urn%3Ali%3Ashare%3A77");
        platforms.reply("POST", "/rest/posts", created);
        platforms.reply("GET", "/rest/posts/urn:li:share:77",
                        FakeReply::json(R"({"id":"urn:li:share:77","lifecycleState":"PUBLISHED","publishedAt":1})"));

        // Facebook: a reel started, fetched from the relay, published.
        platforms.on("POST", "/v25.0/111/video_reels", [this](const RecordedRequest& request) {
            // The start phase hands out video 555 and an upload address on the fake host. Every
            // later phase just reports success.
            if (request.queryValue("upload_phase") == "start") {
                return FakeReply::json(R"({"video_id":"555","upload_url":")" +
                                       platforms.url("/upload/555").toStdString() + "\"}");
            }
            return FakeReply::json(R"({"success":true})");
        });
        platforms.on("POST", "/upload/555", [this](const RecordedRequest& request) {
            // Facebook's file comes through the relay: the file_url header is fetched for real,
            // and the bytes are kept for comparison with the clip.
            facebookFetched = fetch(QString::fromStdString(request.header("file_url")));
            return FakeReply::json(R"({"success":true})");
        });

        // Instagram: a container over the relay copy, processed, published.
        platforms.on("POST", "/v25.0/178/media", [this](const RecordedRequest& request) {
            const QUrlQuery form(QString::fromStdString(request.body));
            // The container's video_url is read from the form body, decoded, and fetched from the
            // relay the same way.
            instagramFetched = fetch(form.queryItemValue(QStringLiteral("video_url"), QUrl::FullyDecoded));
            return FakeReply::json(R"({"id":"17900"})");
        });
        // Container 17900 reports finished at once, and published media 18000 answers with the
        // permalink the first test expects.
        platforms.reply("GET", "/v25.0/17900", FakeReply::json(R"({"status_code":"FINISHED"})"));
        platforms.reply("POST", "/v25.0/178/media_publish", FakeReply::json(R"({"id":"18000"})"));
        platforms.reply("GET", "/v25.0/18000",
                        FakeReply::json(R"({"permalink":"https://www.instagram.com/reel/XYZ/"})"));
    }

    void fillForm() {
        UploadViewModel& form = window->vm();
        // Fills in all four platforms, a local file, a title and a caption. The history event
        // later expects the title clip, which matches the file name rather than this title.
        form.setSelectedPlatforms({fb, ig, li, yt});
        form.setVideoURL(QUrl::fromLocalFile(clip));
        form.setTitle(QStringLiteral("Launch day"));
        form.setCaption(QStringLiteral("All of it #launch"));
    }

    // Points the history store at the temporary folder and the shared preferences; the history
    // member's initialiser uses it.
    UploadAnalyticsStore::Dependencies historyOnFile() {
        UploadAnalyticsStore::Dependencies dependencies;
        dependencies.folder = folder.path();
        dependencies.preferences = preferences.get();
        return dependencies;
    }

    QStringList notifications() const {
        // Each notice is formatted as title, colon, body. The tests compare these strings and
        // print them when a wait times out.
        QStringList texts;
        for (const NotificationRequest& request : center.posted()) {
            texts.append(request.title + QStringLiteral(": ") + request.body);
        }
        return texts;
    }

    // Members are built in declaration order. The folder comes first because preferences, history
    // and drafts take paths from it, and history's initialiser reads preferences.
    QTemporaryDir folder;
    QString clip;
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(folder.filePath(QStringLiteral("preferences->ini")));
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // The keychain saves into the in-memory secret store under this service name; the window is
    // given its address.
    KeychainManager keychain{secrets, QStringLiteral("test.vellomar")};
    UploadAnalyticsStore history{historyOnFile()};
    DraftsStore drafts{folder.path()};
    RecordingNotificationCenter center;
    NotificationManager notifier{center};
    // Tests move its time with advance. That is how the reset after a finished batch is checked.
    testing::ManualScheduler scheduler;
    testing::RunningRelay relay;
    FakeServer platforms;
    // Bytes that the Facebook and Instagram fake handlers fetched from the relay.
    QByteArray facebookFetched, instagramFetched;

    // Built in SetUp and handed to the window as raw pointers. TearDown resets the window
    // explicitly, and since the window is declared last it would also be destroyed before these.
    std::unique_ptr<InstagramService> instagram;
    std::unique_ptr<YouTubeService> youtube;
    std::unique_ptr<FacebookService> facebook;
    std::unique_ptr<LinkedInService> linkedin;
    std::unique_ptr<ContentView> window;
};

TEST_F(EndToEndTest, OneVideoReachesAllFourPlatformsAndTheBatchFinalisesOnce) {
    // Both stores must have working files in the temporary folder, or the later checks on the
    // history event and the removed draft would prove nothing.
    ASSERT_TRUE(history.isOnFile() && drafts.isOnFile());
    fillForm();
    // One saved draft, so the end of the test can show that a successful batch deletes it and
    // clears the current draft id.
    window->drafts().saveDraft(false);
    ASSERT_EQ(drafts.drafts().size(), 1);

    window->startUpload();
    EXPECT_TRUE(window->run().uploadStartTime().has_value());
    ASSERT_TRUE(processEventsUntil([&] { return window->run().allDone(); }))
        << notifications().join(u'\n').toStdString();

    // Exactly one history event for the whole batch, carrying every platform's public address.
    ASSERT_EQ(history.events().size(), 1);
    const UploadEvent& event = history.events().first();
    EXPECT_EQ(event.platforms, (QStringList{"facebook", "instagram", "linkedin", "youtube"}));
    EXPECT_EQ(event.facebookURL, QStringLiteral("https://www.facebook.com/reel/555"));
    EXPECT_EQ(event.instagramURL, QStringLiteral("https://www.instagram.com/reel/XYZ/"));
    EXPECT_EQ(event.linkedinURL, QStringLiteral("https://www.linkedin.com/feed/update/urn:li:share:77/"));
    EXPECT_EQ(event.youtubeURL, QStringLiteral("https://www.youtube.com/watch?v=abc"));
    EXPECT_TRUE(event.failedPlatforms.isEmpty() && event.cancelledPlatforms.isEmpty());
    EXPECT_EQ(event.videoTitle, QStringLiteral("clip"));

    // The platforms fetched the very file from the relay.
    QFile original(clip);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    EXPECT_EQ(facebookFetched, bytes);
    EXPECT_EQ(instagramFetched, bytes);

    // Four notices of their own, the summary just before the last of them.
    const QStringList posted = notifications();
    ASSERT_EQ(posted.size(), 5);
    EXPECT_EQ(posted[3], QStringLiteral("Upload complete: Posted to Facebook, Instagram, LinkedIn, YouTube"));
    EXPECT_TRUE(posted[4].endsWith(QStringLiteral(" reel published.")));

    EXPECT_TRUE(drafts.drafts().isEmpty());
    EXPECT_EQ(window->drafts().currentDraftID(), std::nullopt);

    // Three seconds of scheduler time reset the run: results, start time and progress go back to
    // idle. The history still holds one event, so the reset does not log again.
    scheduler.advance(3s);
    EXPECT_TRUE(window->run().uploadResults().isEmpty());
    EXPECT_EQ(window->run().uploadStartTime(), std::nullopt);
    EXPECT_FALSE(window->run().isUploading() || window->run().anyUploading());
    for (const Platform platform : {fb, ig, li, yt}) {
        EXPECT_EQ(window->run().progressFor(platform), UploadProgress::idle());
    }
    EXPECT_EQ(history.events().size(), 1);
}

TEST_F(EndToEndTest, OneFailedAndOneCancelledPlatformLeaveAPartialSuccess) {
    // YouTube's upload start fails with status 500, giving the failed platform. Facebook and
    // Instagram keep their normal replies.
    platforms.reply("POST", "/upload/youtube/v3/videos", FakeReply::error(500));
    // LinkedIn's processing check hangs until it is cancelled.
    platforms.fault("GET", linkedinVideoStatus, testing::Fault::stall());
    fillForm();

    window->startUpload();
    // Cancels only after the status check has reached the server, so LinkedIn is cancelled
    // mid-processing rather than before it starts.
    ASSERT_TRUE(processEventsUntil([&] { return !platforms.requests("GET", linkedinVideoStatus).empty(); }));
    window->run().cancelPlatform(li);
    ASSERT_TRUE(processEventsUntil([&] { return window->run().allDone(); }))
        << notifications().join(u'\n').toStdString();

    // One failure and one cancel among four give a partial success, but the summary notice names
    // only the failure.
    EXPECT_TRUE(window->run().partialSuccess());
    ASSERT_EQ(history.events().size(), 1);
    const UploadEvent& event = history.events().first();
    EXPECT_EQ(event.failedPlatforms, QStringList{QStringLiteral("youtube")});
    EXPECT_EQ(event.cancelledPlatforms, QStringList{QStringLiteral("linkedin")});
    EXPECT_EQ(event.youtubeError, QStringLiteral("Failed to initiate YouTube upload."));
    EXPECT_EQ(event.facebookURL, QStringLiteral("https://www.facebook.com/reel/555"));
    EXPECT_EQ(event.linkedinURL, std::nullopt);
    EXPECT_TRUE(notifications().contains(QStringLiteral("Upload finished with errors: Failed: YouTube")));

    // Unlike the all-success run, ten seconds later the four results and the failed and cancelled
    // cards are still shown.
    scheduler.advance(10s);
    EXPECT_EQ(window->run().uploadResults().size(), 4);
    EXPECT_EQ(window->run().progressFor(li), UploadProgress::cancelled());
    EXPECT_EQ(window->run().progressFor(yt).kind(), UploadProgress::Kind::failed);
}

TEST_F(EndToEndTest, CredentialsAHostRepeatsInItsErrorAppearNowhere) {
    // Each platform's host refuses one request with an answer that repeats it whole: line, headers and body.
    const auto echo = [](const char* wrapper) {
        // Answers 400 with JSON whose message is the whole request. With a wrapper name, the
        // message sits under that key; three platforms use error.
        return [wrapper](const RecordedRequest& request) {
            QString repeated = QString::fromStdString(request.method + ' ' + request.target + '\n');
            for (const auto& [name, value] : request.headers) {
                repeated += QString::fromStdString(name + ": " + value + '\n');
            }
            repeated += QString::fromStdString(request.body);
            QJsonObject message{{QStringLiteral("message"), repeated}};
            const QJsonObject answer = wrapper ? QJsonObject{{QString::fromLatin1(wrapper), message}} : message;
            return FakeReply::json(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), 400);
        };
    };
    // For each platform: the path refused, how the echo is wrapped, whether the redaction marker
    // must appear, and the history field that stores the error, as a pointer to member.
    const struct {
        Platform platform;
        const char* path;
        const char* wrapper;
        bool repeatsInText;  // whether the platform's failure text carries the host's answer at all
        std::optional<QString> UploadEvent::*errorColumn;
    } cases[] = {
        {li, "/rest/videos", nullptr, true, &UploadEvent::linkedinError},
        {yt, "/upload/youtube/v3/videos", "error", false, &UploadEvent::youtubeError},
        {fb, "/v25.0/111/video_reels", "error", true, &UploadEvent::facebookError},
        {ig, "/v25.0/178/media", "error", true, &UploadEvent::instagramError},
    };
    for (const auto& c : cases) {
        platforms.on("POST", c.path, echo(c.wrapper));
    }
    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture. It reaches
    // the local list through this static pointer.
    static QStringList* logs = nullptr;
    logs = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logs->append(message); });

    fillForm();
    window->startUpload();
    const bool finished = processEventsUntil([&] { return window->run().allDone(); });
    // Restored before any assertion. A failing ASSERT returns at once and would leave the handler
    // writing to a list that no longer exists.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(finished) << notifications().join(u'\n').toStdString();
    ASSERT_TRUE(window->run().allFailed());
    ASSERT_EQ(history.events().size(), 1);

    // The tokens from storeAccounts, the client and app secrets from SetUp, and the relay token.
    const QStringList secrets{QStringLiteral("ig-token"),
                              QStringLiteral("fb-user-token"),
                              QStringLiteral("page-token"),
                              QStringLiteral("ya29.access"),
                              QStringLiteral("1//refresh"),
                              QStringLiteral("li-token"),
                              QStringLiteral("li-refresh"),
                              QString::fromLatin1(testing::RunningRelay::token),
                              QStringLiteral("client-secret"),
                              QStringLiteral("GOCSPX-secret"),
                              QStringLiteral("0123456789abcdef0123456789abcdef")};
    // Gathers all notices, every logged message and the app-level error. Each card's message and
    // raw error and the stored error per platform are added below.
    QStringList seen = notifications() + logged;
    seen << window->vm().appLevelError().value_or(QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.platform).toStdString());
        // What the card shows, and what its Copy puts on the clipboard.
        const UploadProgress& shown = window->run().progressFor(c.platform);
        ASSERT_EQ(shown.kind(), UploadProgress::Kind::failed);
        const QString raw = shown.rawError().value_or(QString());
        // The pointer to member picks this platform's error field from the one history event. It
        // must equal what the card shows.
        const QString stored = (history.events().first().*c.errorColumn).value_or(QString());
        EXPECT_EQ(stored, raw);
        // The marker appears exactly when the platform's error text carries the host's answer;
        // YouTube's carries none of it.
        EXPECT_EQ(raw.contains(QStringLiteral("[redacted]")), c.repeatsInText) << raw.toStdString();
        seen << shown.message() << raw << stored;
    }
    for (const QString& secret : secrets) {
        for (const QString& text : seen) {
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in " << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace vellomar
