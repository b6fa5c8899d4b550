/*
 * Runs the native Instagram backend against a fake Graph host and a real relay. A run creates a
 * Reels container from relay URLs, polls its status, publishes it and fetches the permalink. The
 * fixture stores a token and business account 178, records a token refresh at the scripted clock's
 * time, and gives a default answer for each step. run() uploads, waits for done or error, and
 * checks that no relay or private copy remains. Other tests replace one answer to trace status
 * handling, timeouts, failed steps, missing settings and cancellation; one drives the container
 * wait directly through a BackendFrame.
 */
#include "backends/frame/backend_frame.h"
#include "backends/meta/instagram_account.h"
#include "backends/meta/instagram_reels.h"
#include "backends/native_instagram_backend.h"
#include "meta_fixture.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;
using namespace std::chrono_literals;

namespace {

// Reads one field of a POST's form-encoded body, fully decoded, so tests can compare values such
// as the caption as the user typed them.
QString formValue(const RecordedRequest& request, const char* name) {
    return QUrlQuery(QString::fromStdString(request.body))
        .queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

}  // namespace

class InstagramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.keychain.save(QStringLiteral("tok"), KeychainKey::igAccessToken);
        world.keychain.save(QStringLiteral("178"), KeychainKey::igBusinessId);
        // Records a refresh at the scripted clock's fixed time; the renewal test removes this
        // entry so the backend renews before anything else.
        preferences->setDate(InstagramAccount::lastRefreshedKey, world.pauses.waits().now());
        // Default answers: container 17900, processing FINISHED on the first poll, published media
        // 18000 and its permalink.
        world.graph.reply("POST", "/v25.0/178/media", FakeReply::json(R"({"id":"17900"})"));
        world.graph.reply("GET", "/v25.0/17900", FakeReply::json(R"({"status_code":"FINISHED"})"));
        world.graph.reply("POST", "/v25.0/178/media_publish", FakeReply::json(R"({"id":"18000"})"));
        world.graph.reply("GET", "/v25.0/18000",
                          FakeReply::json(R"({"permalink":"https://www.instagram.com/reel/XYZ/"})"));
    }

    // Waits only for done or error; the cancel test, which ends idle, polls on its own.
    BackendProgress run(const std::optional<QUrl>& cover = std::nullopt, bool shareToFeed = true,
                        const QString& caption = QStringLiteral("caption")) {
        backend.upload(video, caption, shareToFeed, cover);
        EXPECT_TRUE(eventually([&] {
            const QString status = backend.pollProgress().status;
            return status == QLatin1String("done") || status == QLatin1String("error");
        }));
        EXPECT_TRUE(world.relayFiles().isEmpty());
        EXPECT_TRUE(leftoverCopies().isEmpty());
        return backend.pollProgress();
    }

    // Counts the status polls made on container 17900.
    std::size_t statusPolls() { return world.graph.requests("GET", "/v25.0/17900").size(); }

    MetaWorld world;
    // Holds the preferences file the backend reads the last refresh from.
    QTemporaryDir folder;
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(folder.filePath(QStringLiteral("prefs.ini")));
    QByteArray videoBytes = QByteArray(4000, 'i');
    QUrl video = world.file(QStringLiteral("reel.mp4"), videoBytes);
    // Built last so it can use world's pauses and settings and the preferences above it.
    NativeInstagramBackend backend{world.keychain, world.pauses.waits(), world.settings(), preferences};
};

TEST_F(InstagramRunTest, RenewsFirstThenPublishesTheRelayCopy) {
    // Without a recorded refresh, the backend renews the token first.
    preferences->remove(InstagramAccount::lastRefreshedKey);
    world.graph.reply("GET", "/v25.0/oauth/access_token", FakeReply::json(R"({"access_token":"renewed"})"));
    QByteArray fetched;
    // Fetches video_url the way Instagram would, to show that the relay serves the video's bytes.
    world.graph.on("POST", "/v25.0/178/media", [&](const RecordedRequest& request) {
        HttpRequest fetch;
        fetch.url = formValue(request, "video_url").toUtf8();
        fetched = HttpClient().send(fetch).body;
        return FakeReply::json(R"({"id":"17900"})");
    });
    std::vector<std::pair<int, QString>> seen;
    // Records the percent and message visible as each poll arrives. The first answer lacks
    // status_code, the second says PUBLISHED and the third says FINISHED.
    world.graph.on("GET", "/v25.0/17900", [&](const RecordedRequest&) {
        const BackendProgress now = backend.pollProgress();
        seen.emplace_back(now.percent, now.message);
        return FakeReply::json(seen.size() == 1   ? "{}"
                               : seen.size() == 2 ? R"({"status_code":"PUBLISHED"})"
                                                  : R"({"status_code":"FINISHED"})");
    });

    const BackendProgress done = run(std::nullopt, false, QStringLiteral("a+b & c=d #tag é"));
    EXPECT_EQ(done, (BackendProgress{QStringLiteral("done"), 100, QStringLiteral("Published (18000)"),
                                     QStringLiteral("https://www.instagram.com/reel/XYZ/"), std::nullopt}));
    EXPECT_EQ(world.graph.requests().at(0).path, "/v25.0/oauth/access_token");
    const RecordedRequest container = world.graph.requests("POST", "/v25.0/178/media").at(0);
    EXPECT_EQ(formValue(container, "access_token"), QStringLiteral("renewed"));
    EXPECT_EQ(formValue(container, "media_type"), QStringLiteral("REELS"));
    EXPECT_EQ(formValue(container, "caption"), QStringLiteral("a+b & c=d #tag é"));
    // shareToFeed false is sent as the string false.
    EXPECT_EQ(formValue(container, "share_to_feed"), QStringLiteral("false"));
    // With no cover, cover_url is left out of the body entirely.
    EXPECT_FALSE(QString::fromStdString(container.body).contains(QStringLiteral("cover_url")));
    EXPECT_EQ(fetched, videoBytes);
    // A missing status_code shows as IN_PROGRESS. PUBLISHED is shown but does not end the wait;
    // only FINISHED lets the publish go ahead. The percent reads 50, 50 and 51 at the three polls.
    EXPECT_EQ(seen, (std::vector<std::pair<int, QString>>{
                        {50, QStringLiteral("Waiting for Instagram to process video\u2026")},
                        {50, QStringLiteral("Processing\u2026 (IN_PROGRESS)")},
                        {51, QStringLiteral("Processing\u2026 (PUBLISHED)")}}));
    const RecordedRequest publish = world.graph.requests("POST", "/v25.0/178/media_publish").at(0);
    EXPECT_EQ(formValue(publish, "creation_id"), QStringLiteral("17900"));
    // The GET carries its parameters in the query, with access_token before fields and the comma
    // encoded as %2C.
    EXPECT_EQ(world.graph.requests("GET", "/v25.0/17900").at(0).target,
              "/v25.0/17900?access_token=renewed&fields=status_code%2Cstatus");
    // One 5-second pause per status poll, three in all. The permalink came on the first try, so
    // there was no other pause.
    EXPECT_EQ(world.pauses.durations(), (std::vector<std::chrono::milliseconds>{5s, 5s, 5s}));
}

TEST_F(InstagramRunTest, SendsTheCoverThroughTheRelayToo) {
    const BackendProgress done = run(world.file(QStringLiteral("cover.JPG"), "jpeg-bytes"));
    EXPECT_EQ(done.status, QStringLiteral("done"));
    const RecordedRequest container = world.graph.requests("POST", "/v25.0/178/media").at(0);
    // The cover goes to the relay as its own file, so its relay URL differs from the video's.
    EXPECT_TRUE(formValue(container, "cover_url").startsWith(world.relay.base() + QStringLiteral("/file/")));
    EXPECT_NE(formValue(container, "cover_url"), formValue(container, "video_url"));

    // A cover that cannot go to the relay: the video's copy is deleted all the same.
    const BackendProgress failed = run(world.file(QStringLiteral("empty.png"), {}));
    // An empty cover fails at the relay with the Instagram empty-file text, the same text
    // checkSize(0) gives.
    EXPECT_EQ(failed.message, QStringLiteral("Video relay failed: Empty file"));
}

// A terminal code ends the wait after one poll. An unrecognised code such as lowercase in_progress
// keeps polling until the budget runs out.
TEST_F(InstagramRunTest, EndsTheProcessingWaitByItsStatusCode) {
    const struct {
        std::string answer;
        const char* message;
        std::size_t polls;
    } cases[] = {
        {R"({"status_code":"ERROR","status":"Bad codec"})", "Instagram processing failed: Bad codec", 1},
        {R"({"status_code":"ERROR","status":7})", "Instagram processing failed: Unknown error", 1},
        {R"({"status_code":"EXPIRED"})", "Instagram processing failed: Container expired. Try uploading again.", 1},
        {R"({"status_code":"in_progress"})", "Instagram processing failed: Upload timed out after 5 minutes.", 24},
    };
    // For the 4000-byte video, 24 polls of 5 s make 120 s. By the 40 % share in the next test,
    // that is a 300 s budget, shown as 5 minutes.
    for (const auto& [answer, message, polls] : cases) {
        // Clears old requests so statusPolls() counts only this case.
        world.graph.clearRequests();
        world.graph.reply("GET", "/v25.0/17900", FakeReply::json(answer));
        const BackendProgress record = run();
        // Each processing failure gives percent 0, no URL, and the same text as both message and
        // rawError.
        EXPECT_EQ(record, (BackendProgress{QStringLiteral("error"), 0, QString::fromUtf8(message), QString(),
                                           QString::fromUtf8(message)}));
        EXPECT_EQ(statusPolls(), polls) << message;
        // A failed wait never publishes.
        EXPECT_TRUE(world.graph.requests("POST", "/v25.0/178/media_publish").empty());
    }
}

TEST_F(InstagramRunTest, ALargeVideoIsPolledLongerWithTheProcessingPercentCappedAt85) {
    // A bare frame with the Instagram profile runs the wait without a file, so the size can be
    // given directly.
    BackendFrame frame(BackendProfile::of(Platform::instagram), world.pauses.waits());
    std::vector<int> seen;
    world.graph.on("GET", "/v25.0/17900", [&](const RecordedRequest&) {
        // Reads the frame's percent as each poll arrives.
        seen.push_back(frame.pollProgress().percent);
        return FakeReply::json(R"({"status_code":"IN_PROGRESS"})");
    });
    const MetaEndpoints endpoints = world.endpoints();
    const HttpClient http;
    // 1 GiB: a budget of 725.7 s, of which 40 % is spent in 5-second polls.
    frame.startUpload([&](UploadRun& run) {
        const RequestSender sender(http, &run);
        InstagramReels(endpoints, sender, run)
            .waitForContainer(QStringLiteral("17900"), QStringLiteral("tok"), 1'073'741'824);
        return UploadOutcome{};
    });
    // The timeout ends the run in error.
    ASSERT_TRUE(eventually([&] { return frame.pollProgress().status == QLatin1String("error"); }));
    EXPECT_EQ(frame.pollProgress().message,
              QStringLiteral("Instagram processing failed: Upload timed out after 13 minutes."));
    // 40 % of 725.7 s is 290.28 s, which at 5 s a poll allows 58 polls. 725.7 s is about 12.1
    // minutes, and the message shows it as 13.
    ASSERT_EQ(seen.size(), 58u);
    // Each request sees the percent of the answer before it.
    EXPECT_EQ(seen[35], 84);
    // The percent climbs one per answer and holds at 85 from the 37th poll to the last.
    EXPECT_EQ(seen[36], 85);
    EXPECT_EQ(seen.back(), 85);
}

TEST_F(InstagramRunTest, GraphAnswersWithoutIdsFailTheirStep) {
    // A container id must be a string that is not shaped like a path, and a publish answer needs
    // an id. An HTML answer reports an invalid response that names the path.
    const struct {
        const char* path;
        FakeReply reply;
        const char* message;
    } cases[] = {
        {"/v25.0/178/media", FakeReply::json(R"({"error":{"message":"Bad video"}})"), "Instagram API error: Bad video"},
        {"/v25.0/178/media", FakeReply::json(R"({"id":12})"), "Failed to create media container: {\"id\":12}"},
        {"/v25.0/178/media", FakeReply::json(R"({"id":"../me"})"),
         "Failed to create media container: {\"id\":\"../me\"}"},
        {"/v25.0/178/media_publish", FakeReply::json("{}"), "Failed to publish Reel: {}"},
        {"/v25.0/178/media_publish",
         {502, "<html/>", "text/html", {}},
         "Instagram API error: Invalid response from 178/media_publish"},
    };
    for (const auto& [path, reply, message] : cases) {
        // Registers the default replies again before this case overrides the one at its path.
        SetUp();
        world.graph.reply("POST", path, reply);
        // run() also checks that each failed step leaves no relay copy.
        EXPECT_EQ(run().message, QString::fromUtf8(message));
    }
}

TEST_F(InstagramRunTest, FallsBackToTheFrontPageWhenNoPermalinkComes) {
    world.graph.reply("GET", "/v25.0/18000", FakeReply::json(R"({"permalink":null})"));
    const BackendProgress done = run();
    // With a null permalink, the URL falls back to the Instagram web host's front page.
    EXPECT_EQ(done.url, QStringLiteral("https://www.instagram.com/"));
    // Four permalink reads: the first one and three retries.
    EXPECT_EQ(world.graph.requests("GET", "/v25.0/18000").size(), 4u);
    // The 5-second pause belongs to the single status poll; the three 2-second pauses separate the
    // permalink retries.
    EXPECT_EQ(world.pauses.durations(), (std::vector<std::chrono::milliseconds>{5s, 2s, 2s, 2s}));
}

TEST_F(InstagramRunTest, NeedsATokenAndAnAccountId) {
    // Cases run in order on the same keychain, so the last one has an empty id and an empty token
    // together; its message shows the token is checked first.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { world.keychain.save(QStringLiteral("1_2/3"), KeychainKey::igBusinessId); },
         "Instagram not configured. Tap 'Find Business Account' in Settings."},
        {[&] { world.keychain.save(QString(), KeychainKey::igBusinessId); },
         "Instagram not configured. Tap 'Find Business Account' in Settings."},
        {[&] { world.keychain.save(QString(), KeychainKey::igAccessToken); },
         "No Instagram token found. Re-connect in Settings."},
    };
    for (const auto& [prepare, message] : cases) {
        prepare();
        EXPECT_EQ(run().message, QString::fromUtf8(message));
    }
    // No case reached the Graph host, not even for a token renewal.
    EXPECT_TRUE(world.graph.requests().empty());
}

TEST_F(InstagramRunTest, ACancelledRunDeletesItsCopyAndEndsIdle) {
    std::atomic<bool> waiting = false;
    std::atomic<bool> checked = false;
    // The status handler blocks until checked is set, which keeps the run inside the processing
    // wait.
    world.graph.on("GET", "/v25.0/17900", [&](const RecordedRequest&) {
        waiting = true;
        eventually([&] { return checked.load(); });
        return FakeReply::json(R"({"status_code":"IN_PROGRESS"})");
    });
    backend.upload(video, QStringLiteral("c"), true, std::nullopt);
    ASSERT_TRUE(eventually([&] { return waiting.load(); }));
    backend.cancelUpload();
    // A cancelled Instagram run ends idle rather than cancelled, with "Cancelled." as its message.
    EXPECT_TRUE(eventually([&] { return backend.pollProgress().status == QLatin1String("idle"); }));
    EXPECT_EQ(backend.pollProgress(),
              (BackendProgress{QStringLiteral("idle"), 0, QStringLiteral("Cancelled."), QString(), std::nullopt}));
    EXPECT_TRUE(world.relayFiles().isEmpty());
    // Lets the blocked handler reply so the server can finish the request.
    checked = true;
}
