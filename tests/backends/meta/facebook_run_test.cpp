/*
 * Runs the native Facebook backend end to end against a fake Graph host and a real relay, and
 * checks the reel's start, transfer and finish requests and the final progress record. The fixture
 * stores page 111 and its token in the keychain. It answers the start phase with an upload URL on
 * the fake host, and the upload handler fetches the relay's file_url so the test sees the bytes
 * Facebook would receive. run() starts an upload, waits for a final status, and checks that
 * neither the relay nor the private temp folder keeps a copy. Each test then reads the recorded
 * requests by phase or by path.
 */
#include "backends/native_facebook_backend.h"
#include "fakes/local_server.h"
#include "meta_fixture.h"

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

// The message expected when the detail of a failure goes only into rawError, as it does for a
// start answer without upload_url.
const QString fallback = QStringLiteral("Upload failed. Check your connection and Facebook credentials in Settings.");

// A record is final once it reaches done, error or cancelled; run() polls until one of them
// appears.
bool isFinal(const BackendProgress& record) {
    return record.status == QLatin1String("done") || record.status == QLatin1String("error") ||
           record.status == QLatin1String("cancelled");
}

}  // namespace

class FacebookRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Page 111 and this token shape every Graph path and the expected access_token=page-token
        // in the targets below.
        world.keychain.save(QStringLiteral("111"), KeychainKey::fbPageId);
        world.keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
        // The start phase answers video 555 with an upload URL on the fake host itself, so the
        // transfer lands on the /upload/555 handler below; the finish phase answers success.
        answerGraph(FakeReply::json(R"({"video_id":"555","upload_url":")" +
                                    world.graph.url("/upload/555").toStdString() + "\"}"),
                    FakeReply::json(R"({"success":true})"));
        // Facebook fetches the video from the relay by its public URL.
        world.graph.on("POST", "/upload/555", [this](const RecordedRequest& request) {
            HttpRequest fetch;
            // The backend sends the relay's public URL in the file_url header, and the bytes read
            // from it are later compared with videoBytes.
            fetch.url = QByteArray::fromStdString(request.header("file_url"));
            fetched = HttpClient().send(fetch).body;
            return FakeReply::json(R"({"success":true})");
        });
        // Tests that give no cover check that this thumbnail endpoint is never called.
        world.graph.reply("POST", "/v25.0/555/thumbnails", FakeReply::json(R"({"success":true})"));
    }

    void answerGraph(FakeReply start, FakeReply publish) {
        // One handler serves both phases and tells them apart by the upload_phase query value:
        // start gets `start` and any other phase gets `publish`. The lambda holds copies of both
        // replies, so it still works after answerGraph returns.
        world.graph.on("POST", "/v25.0/111/video_reels", [start, publish](const RecordedRequest& request) {
            return request.queryValue("upload_phase") == "start" ? start : publish;
        });
    }

    // Defaults are caption "caption", no title, posting to the feed and no cover.
    BackendProgress run(const QString& caption = QStringLiteral("caption"), const QString& title = QString(),
                        bool postToFeed = true, const std::optional<QUrl>& cover = std::nullopt) {
        backend.upload(video, caption, title, postToFeed, cover);
        // Waits for the run to end, so the checks below only pass if the backend removed its
        // copies before writing that final record.
        EXPECT_TRUE(eventually([&] { return isFinal(backend.pollProgress()); }));
        // The relay copy is gone by the time the final record is written.
        EXPECT_TRUE(world.relayFiles().isEmpty());
        // The private local copy made for the relay must also be gone.
        EXPECT_TRUE(leftoverCopies().isEmpty());
        // Polls again instead of keeping the waited record, and returns the settled final state.
        return backend.pollProgress();
    }

    // Collects the recorded video_reels POSTs of one upload_phase in arrival order. Requests pile
    // up across runs, so a second run's finish is at index 1.
    std::vector<RecordedRequest> phase(const std::string& name) {
        std::vector<RecordedRequest> matching;
        for (const auto& request : world.graph.requests("POST", "/v25.0/111/video_reels")) {
            if (request.queryValue("upload_phase") == name) matching.push_back(request);
        }
        return matching;
    }

    // Declared first because video and backend are built from it, and members are initialised in
    // declaration order.
    MetaWorld world;
    QByteArray videoBytes = QByteArray(3000, 'v');
    QUrl video = world.file(QStringLiteral("clip.mov"), videoBytes);
    // Filled by the transfer handler on the server's thread and read by the test after run()
    // returns.
    QByteArray fetched;
    NativeFacebookBackend backend{world.keychain, world.pauses.waits(), world.settings()};
};

TEST_F(FacebookRunTest, PublishesTheRelayCopyAsAReel) {
    // postToFeed is false here, which the finish request shows as published=false.
    const BackendProgress done = run(QStringLiteral("Tag #one + two & more = é"), QStringLiteral("My title"), false);
    EXPECT_EQ(done, (BackendProgress{QStringLiteral("done"), 100, QStringLiteral("Published to Facebook."),
                                     QStringLiteral("https://www.facebook.com/reel/555"), std::nullopt}));
    ASSERT_EQ(phase("start").size(), 1u);
    // The start phase carries the page token in the query.
    EXPECT_EQ(phase("start")[0].target, "/v25.0/111/video_reels?upload_phase=start&access_token=page-token");
    const RecordedRequest transfer = world.graph.requests("POST", "/upload/555").at(0);
    // The transfer authenticates with an OAuth header instead of a query token.
    EXPECT_EQ(transfer.header("Authorization"), "OAuth page-token");
    // The relay served exactly the 3000 bytes of the local file.
    EXPECT_EQ(fetched, videoBytes);
    // Each reserved character of the caption is percent-encoded in description: space %20, # %23,
    // + %2B, & %26, = %3D, and é as UTF-8 %C3%A9. title comes last, after access_token.
    EXPECT_EQ(phase("finish").at(0).target,
              "/v25.0/111/video_reels?upload_phase=finish&video_id=555&video_state=PUBLISHED"
              "&description=Tag%20%23one%20%2B%20two%20%26%20more%20%3D%20%C3%A9&published=false"
              "&access_token=page-token&title=My%20title");
    // The finish phase sends everything in the query and has no body.
    EXPECT_EQ(phase("finish").at(0).bodySize, 0u);

    // A second run with an empty title and feed posting on.
    run(QStringLiteral("c"), QString(), true);
    // An empty title adds no title parameter at all.
    EXPECT_FALSE(phase("finish").at(1).hasQuery("title"));
    EXPECT_EQ(phase("finish").at(1).queryValue("published"), "true");
    // Neither run had a cover, so no thumbnail request went out.
    EXPECT_TRUE(world.graph.requests("POST", "/v25.0/555/thumbnails").empty());
}

// By these cases, a 200 answer counts as published when it has a non-empty video_id or a post_id,
// even if success is false. An empty video_id, an unreadable body or an HTTP 400 does not count.
TEST_F(FacebookRunTest, CountsAPublishAsDoneOnlyWithASignOfSuccess) {
    const std::string refusal = R"({"error":{"message":"nope"}})";
    const struct {
        FakeReply publish;
        const char* message;  // empty: done
    } cases[] = {
        {FakeReply::json(R"({"success":false,"video_id":"555"})"), ""},
        {FakeReply::json(R"({"post_id":"9"})"), ""},
        {FakeReply::json(R"({"success":false,"video_id":""})"),
         "Failed to publish video: Failed to publish to Facebook (200). Tap Copy for details.\n"
         R"({"success":false,"video_id":""})"},
        {FakeReply::json("not json"),
         "Failed to publish video: Failed to publish to Facebook (200). Tap Copy for details.\nnot json"},
        {FakeReply::json(refusal, 400),
         "Failed to publish video: Failed to publish to Facebook (400). Tap Copy for details.\n"
         R"({"error":{"message":"nope"}})"},
    };
    // Each case registers both phase answers again before its run, with only the publish reply
    // differing.
    for (const auto& [publish, message] : cases) {
        answerGraph(FakeReply::json(R"({"video_id":"555","upload_url":")" +
                                    world.graph.url("/upload/555").toStdString() + "\"}"),
                    publish);
        const BackendProgress record = run();
        // An empty expected message marks a case that must end done.
        if (*message == '\0') {
            EXPECT_EQ(record.status, QStringLiteral("done")) << publish.body;
            EXPECT_EQ(record.url, QStringLiteral("https://www.facebook.com/reel/555"));
        } else {
            EXPECT_EQ(record.status, QStringLiteral("error"));
            EXPECT_EQ(record.message, QString::fromUtf8(message));
            // When the publish fails, the shown message and rawError carry the same text, with the
            // server's body after the newline.
            EXPECT_EQ(record.rawError, QString::fromUtf8(message));
        }
    }
}

// Each case fails at the start answer or at the transfer. run() still checks that the relay copy
// is gone, and no case may reach the finish phase.
TEST_F(FacebookRunTest, FailuresBeforeThePublishDeleteTheRelayCopyFirst) {
    // The fake host's own upload URL, reused in the cases whose start answer is otherwise
    // acceptable.
    const std::string uploadUrl = world.graph.url("/upload/555").toStdString();
    const struct {
        FakeReply start;
        FakeReply transfer;
        const char* message;
        const char* rawError;
    } cases[] = {
        {FakeReply::json("{\"e\":1}", 500), FakeReply::json("{}"),
         "Upload failed: Upload to Facebook failed (500). Tap Copy for details.\n{\"e\":1}", nullptr},
        {FakeReply::json(R"({"video_id":"555"})"), FakeReply::json("{}"), nullptr,
         "The answer could not be read: \"upload_url\" is missing"},
        {FakeReply::json(R"({"video_id":"../me","upload_url":")" + uploadUrl + "\"}"), FakeReply::json("{}"),
         "Upload failed: Upload to Facebook failed (200). Tap Copy for "
         "details.\n{\"video_id\":\"../me\",\"upload_url\":\"",
         nullptr},
        {FakeReply::json(R"({"video_id":"555","upload_url":"http://upload.example.invalid/x"})"), FakeReply::json("{}"),
         "Upload failed: Upload URL is not https", nullptr},
        {FakeReply::json(R"({"video_id":"555","upload_url":"not a url"})"), FakeReply::json("{}"),
         "Upload failed: Invalid upload URL", nullptr},
        {FakeReply::json(R"({"video_id":"555","upload_url":")" + uploadUrl + "\"}"),
         FakeReply::json("{\"access_token\":\"leak\"}", 403),
         "Upload failed: Upload to Facebook failed (403). Tap Copy for details.\n{\"access_token\":\"[redacted]\"}",
         nullptr},
    };
    // Cases in order: start answers 500; start lacks upload_url; a video_id shaped like a path; a
    // plain-http upload URL; an unparsable upload URL; a transfer refused with 403 whose body has
    // its access_token replaced by [redacted].
    for (const auto& [start, transfer, message, rawError] : cases) {
        answerGraph(start, FakeReply::json(R"({"success":true})"));
        // Sets the transfer answer for each case; only the last case makes it fail.
        world.graph.reply("POST", "/upload/555", transfer);
        const BackendProgress record = run();
        EXPECT_EQ(record.status, QStringLiteral("error"));
        // A null message means the failure shows the fallback text and keeps its detail only in
        // rawError.
        if (message) {
            // Compared with startsWith because in the third case the body goes on with the upload
            // URL, whose host and port come from the fake server.
            EXPECT_TRUE(record.message.startsWith(QString::fromUtf8(message))) << record.message.toStdString();
        } else {
            EXPECT_EQ(record.message, fallback);
            EXPECT_EQ(record.rawError, QString::fromUtf8(rawError));
        }
    }
    // Across all six cases no finish request was sent.
    EXPECT_TRUE(phase("finish").empty());
}

TEST_F(FacebookRunTest, WithoutAPageNothingReachesTheRelay) {
    const QString noPage = QStringLiteral("No Facebook Page connected. Tap 'Find Facebook Pages' in Settings.");
    // Both an empty page id and one containing path separators are refused before any request.
    for (const char* pageId : {"", "12/../34"}) {
        world.keychain.save(QString::fromUtf8(pageId), KeychainKey::fbPageId);
        const BackendProgress record = run();
        // The refusal has percent 0, no URL, and rawError equal to the shown message.
        EXPECT_EQ(record, (BackendProgress{QStringLiteral("error"), 0, noPage, QString(), noPage}));
    }
    // Neither case sent anything to the Graph host.
    EXPECT_TRUE(world.graph.requests().empty());
}

TEST_F(FacebookRunTest, ACancelDuringThePublishStillDeletesTheRelayCopy) {
    std::atomic<bool> publishing = false;
    std::atomic<bool> checked = false;
    // The finish handler blocks until checked is set, so the cancel and the reset land while the
    // publish request is still in flight.
    world.graph.on("POST", "/v25.0/111/video_reels", [&](const RecordedRequest& request) {
        if (request.queryValue("upload_phase") == "start") {
            return FakeReply::json(R"({"video_id":"555","upload_url":")" +
                                   world.graph.url("/upload/555").toStdString() + "\"}");
        }
        // Tells the test that the publish request has arrived.
        publishing = true;
        // Holds the reply back until the test has made its checks.
        eventually([&] { return checked.load(); });
        return FakeReply::json(R"({"success":true})");
    });
    backend.upload(video, QStringLiteral("c"), QString(), true, std::nullopt);
    ASSERT_TRUE(eventually([&] { return publishing.load(); }));
    backend.cancelUpload();
    // The reset comes while the run is still blocked inside the publish.
    backend.resetProgress();
    // The run's own ending replaces the reset record once the copy is deleted.
    EXPECT_TRUE(eventually([&] { return backend.pollProgress().status == QLatin1String("cancelled"); }));
    EXPECT_TRUE(world.relayFiles().isEmpty());
    // The cancelled record carries the message "Cancelled.".
    EXPECT_EQ(backend.pollProgress().message, QStringLiteral("Cancelled."));
    // Lets the blocked handler reply so the server can finish the request.
    checked = true;
}

// The cover goes as a multipart form; httplib on the fake side reads its parts.
TEST(FacebookCover, SendsTheCoverAfterThePublishAndIgnoresItsFailure) {
    MetaWorld world;
    LocalServer graph;
    // Guards covers, which handlers append to on the server's thread and the test reads after the
    // runs.
    std::mutex mutex;
    std::vector<httplib::Request> covers;
    graph.server.Post("/v25.0/111/video_reels", [&](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_param_value("upload_phase") == "start"
                                 ? R"({"video_id":"555","upload_url":")" + graph.url("/upload").toStdString() + "\"}"
                                 : std::string(R"({"success":true})"),
                             "application/json");
    });
    graph.server.Post("/upload", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    graph.server.Post("/v25.0/555/thumbnails", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        covers.push_back(request);
        // The third cover request gets a 500, and its run must still reach done.
        response.status = covers.size() == 3 ? 500 : 200;
    });
    DeploymentSettings settings = world.settings();
    // Points the Graph host at this local server instead of the world's fake one.
    settings.graphApiHost = QString::fromLatin1(graph.base());
    world.keychain.save(QStringLiteral("111"), KeychainKey::fbPageId);
    world.keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    NativeFacebookBackend backend(world.keychain, world.pauses.waits(), settings);
    const QUrl video = world.file(QStringLiteral("v.mp4"), "video");

    // In these cases the part is named cover plus the file's extension, or cover.jpg when there is
    // none. The type is image/png only for the PNG and image/jpeg for the others sent. The missing
    // file sends no cover request.
    const struct {
        QUrl cover;
        const char* filename;
        const char* contentType;
    } cases[] = {
        {world.file(QStringLiteral("Cover.PNG"), "png-bytes"), "cover.PNG", "image/png"},
        {world.file(QStringLiteral("cover"), "no-extension"), "cover.jpg", "image/jpeg"},
        {world.file(QStringLiteral("c.heic"), "heic-bytes"), "cover.heic", "image/jpeg"},
        {QUrl::fromLocalFile(world.files.filePath(QStringLiteral("missing.jpg"))), nullptr, nullptr},
    };
    for (const auto& [cover, filename, contentType] : cases) {
        // Each run sends the same video with a different cover.
        backend.upload(video, QStringLiteral("c"), QString(), true, cover);
        ASSERT_TRUE(eventually([&] { return backend.pollProgress().status == QLatin1String("done"); }));
        // Resets the record so the next wait cannot match the previous run's done.
        backend.resetProgress();
    }
    std::lock_guard lock(mutex);
    // Three covers arrived and the missing file sent none, so index i lines up with cases[i].
    ASSERT_EQ(covers.size(), 3u);
    for (std::size_t i = 0; i < covers.size(); ++i) {
        const httplib::Request& request = covers[i];
        // access_token and is_preferred travel as form parts, not in the URL.
        EXPECT_EQ(request.get_file_value("access_token").content, "page-token");
        EXPECT_EQ(request.get_file_value("is_preferred").content, "true");
        const auto source = request.get_file_value("source");
        EXPECT_EQ(source.filename, cases[i].filename);
        EXPECT_EQ(source.content_type, cases[i].contentType);
        QFile file(cases[i].cover.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The source part carries the cover file's exact bytes.
        EXPECT_EQ(QByteArray::fromStdString(source.content), file.readAll());
        EXPECT_TRUE(QByteArray::fromStdString(request.get_header_value("Content-Type"))
                        .startsWith("multipart/form-data; boundary=vellomar-"));
    }
}
