/*
 * Drives the backend's LinkedIn video upload against the fixture's fake server, with a connected
 * member stored in SetUp. POST /rest/videos answers initializeUpload with initialiseReply and any
 * other action with {}. servePlan builds that reply's upload instructions and a PUT route per part
 * that notes the progress percent and answers with an ETag. upload() starts the backend's run and
 * polls pollProgress until it reaches done, error or cancelled. The tests trace initialise, the
 * parts, finalise, video status polls, post creation and the publish wait, the error text of each
 * step and the 15-minute budget, and check that no copy of the video is left behind.
 */
#include "backends/linkedin_fixture.h"
#include "platform/secret_redaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

using namespace vellomar;
using namespace vellomar::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

const std::string videoStatusPath = "/rest/videos/urn:li:video:V1";
const std::string postStatusPath = "/rest/posts/urn:li:share:77";

// Bytes cycle through a to z, so a part's body can be matched against a slice of the file: index
// 27, for example, holds 'b'.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

// A weak ETag with 32 characters inside its quotes: 31 'a' plus the last digit of the part, so
// part 2 gives W/"aaa…a2". Finalise must send it with the W/ and the quotes removed.
std::string etagFor(int part) { return "W/\"" + std::string(31, 'a') + std::to_string(part % 10) + "\""; }

// A body that is not a JSON object, the empty body included, gives an empty object.
QJsonObject jsonOf(const std::string& body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// extra is placed inside the object, as with processingFailureReason.
FakeReply status(const std::string& state, const std::string& extra = "") {
    return FakeReply::json("{\"status\":\"" + state + "\"" + extra + "}");
}

// publishedAt is added only for a published record.
FakeReply postRecord(const std::string& state, bool published = false) {
    return FakeReply::json("{\"id\":\"urn:li:share:77\",\"lifecycleState\":\"" + state + "\"" +
                           (published ? ",\"publishedAt\":1" : "") + "}");
}

// A 201 with an empty body and the post id in a header. The header's spelling varies between
// tests, and the default id is a percent-encoded URN that the backend must decode.
FakeReply created(const std::string& idHeader = "x-restli-id", const std::string& id = "urn%3Ali%3Ashare%3A77") {
    FakeReply reply = FakeReply::json("", 201);
    reply.headers.emplace(idHeader, id);
    return reply;
}

bool isFinal(const BackendProgress& progress) {
    return progress.status == QLatin1String("done") || progress.status == QLatin1String("error") ||
           progress.status == QLatin1String("cancelled");
}

class LinkedInUploadTest : public LinkedInBackendTest {
protected:
    // Only the initializeUpload action gets the planned reply; a finalise gets an empty object.
    void SetUp() override {
        storeConnectedMember();
        makeBackend();
        fake.on("POST", "/rest/videos", [this](const RecordedRequest& request) {
            return request.queryValue("action") == "initializeUpload" ? initialiseReply : FakeReply::json("{}");
        });
    }

    // The QFile closes when this returns, so the content is on disk before the backend reads it.
    QUrl writeFile(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QUrl::fromLocalFile(path);
    }

    // The initialise answer, a part route per range answering with a weak lower-case ETag.
    void servePlan(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges, bool wrapped = true,
                   const std::string& extra = "") {
        std::string instructions;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const std::string path = "/upload/part/" + std::to_string(i);
            // Each part address carries a percent-encoded sig query; the tests expect the backend
            // to send it exactly as given.
            instructions += std::string(i ? "," : "") + "{\"uploadUrl\":\"" + fake.url(path).toStdString() +
                            "?sig=a%2Fb\",\"firstByte\":" + std::to_string(ranges[i].first) +
                            ",\"lastByte\":" + std::to_string(ranges[i].second) + "}";
            // Notes the progress percent as each part arrives, before answering with a lower-case
            // etag header.
            fake.on("PUT", path, [this, i](const RecordedRequest&) {
                partPercents.push_back(backend->pollProgress().percent);
                FakeReply reply = FakeReply::json("", 200);
                reply.headers.emplace("etag", etagFor(static_cast<int>(i)));
                return reply;
            });
        }
        const std::string value =
            "{\"video\":\"urn:li:video:V1\",\"uploadInstructions\":[" + instructions + "]" + extra + "}";
        // wrapped puts the plan under "value"; the waiting test serves it bare, so both shapes
        // must be read.
        initialiseReply = FakeReply::json(wrapped ? "{\"value\":" + value + "}" : value);
    }

    void servePublished() {
        fake.reply("POST", "/rest/posts", created());
        fake.reply("GET", postStatusPath, postRecord("PUBLISHED", true));
    }

    // The description "Hello (world)" lets the tests check how parentheses in the commentary are
    // escaped.
    BackendProgress upload(const QUrl& video, const std::optional<QUrl>& cover = std::nullopt) {
        backend->upload(video, QStringLiteral("My title"), QStringLiteral("Hello (world)"), QStringLiteral("PUBLIC"),
                        false, cover);
        BackendProgress progress;
        // The last progress is assigned inside the predicate, so the record that ended the wait is
        // the one returned.
        EXPECT_TRUE(eventually([&] { return isFinal(progress = backend->pollProgress()); }));
        return progress;
    }

    // Lists the video calls in order: "status" for each status poll and the action name for each
    // initialise or finalise.
    std::vector<std::string> restCalls() const {
        std::vector<std::string> calls;
        for (const auto& request : fake.requests()) {
            if (request.path == videoStatusPath) {
                calls.push_back("status");
            } else if (request.path == "/rest/videos") {
                calls.push_back(request.queryValue("action"));
            }
        }
        return calls;
    }

    QTemporaryDir dir;
    FakeReply initialiseReply;
    std::vector<int> partPercents;  // the record's percent as each part arrived
};

TEST_F(LinkedInUploadTest, PublishesAVideoPostEndToEnd) {
    const QByteArray video = pattern(1000);
    // The last range reaches byte 1199 of a 1000-byte file, so the third part must carry only
    // bytes 800 to 999.
    servePlan({{0, 399}, {400, 799}, {800, 1199}});
    fake.replySequence("GET", videoStatusPath, {status("PROCESSING"), status("AVAILABLE")});
    servePublished();

    const BackendProgress done = upload(writeFile(QStringLiteral("clip.mp4"), video));

    // The link is built from the decoded post URN.
    EXPECT_EQ(done,
              (BackendProgress{QStringLiteral("done"), 100, QStringLiteral("Posted to LinkedIn!"),
                               QStringLiteral("https://www.linkedin.com/feed/update/urn:li:share:77/"), std::nullopt}));
    const auto videos = fake.requests("POST", "/rest/videos");
    ASSERT_EQ(videos.size(), 2u);
    const RecordedRequest& initialise = videos[0];
    EXPECT_EQ(initialise.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(initialise.header("LinkedIn-Version"), "202605");
    EXPECT_EQ(initialise.header("X-Restli-Protocol-Version"), "2.0.0");
    EXPECT_EQ(initialise.header("Content-Type"), "application/json");
    // The initialise body names the member, the exact size and no captions or thumbnail.
    EXPECT_EQ(jsonOf(initialise.body)[QStringLiteral("initializeUploadRequest")].toObject(),
              (QJsonObject{{QStringLiteral("owner"), QStringLiteral("urn:li:person:abc")},
                           {QStringLiteral("fileSizeBytes"), 1000},
                           {QStringLiteral("uploadCaptions"), false},
                           {QStringLiteral("uploadThumbnail"), false}}));

    // Parts: the plan's ranges, the last one cut at the end of the file; no token.
    for (int i = 0; i < 3; ++i) {
        const auto parts = fake.requests("PUT", "/upload/part/" + std::to_string(i));
        ASSERT_EQ(parts.size(), 1u);
        // mid stops at the file's end, so the third expected body is 200 bytes long.
        EXPECT_EQ(parts[0].body, video.mid(i * 400, 400).toStdString());
        EXPECT_EQ(parts[0].target, "/upload/part/" + std::to_string(i) + "?sig=a%2Fb");
        EXPECT_FALSE(parts[0].hasHeader("Authorization"));
        EXPECT_FALSE(parts[0].hasHeader("LinkedIn-Version"));
        EXPECT_EQ(parts[0].header("Content-Type"), "application/octet-stream");
    }
    // The percent climbs by 26 for each of the three parts.
    EXPECT_EQ(partPercents, (std::vector<int>{10, 36, 62}));

    const QJsonObject finalize = jsonOf(videos[1].body)[QStringLiteral("finalizeUploadRequest")].toObject();
    EXPECT_EQ(finalize[QStringLiteral("video")].toString(), QStringLiteral("urn:li:video:V1"));
    // The plan gave no upload token, so an empty one is sent.
    EXPECT_EQ(finalize[QStringLiteral("uploadToken")].toString(), QString());
    const QString id = QString(31, QLatin1Char('a'));
    EXPECT_EQ(finalize[QStringLiteral("uploadedPartIds")].toArray(),
              (QJsonArray{id + QLatin1Char('0'), id + QLatin1Char('1'), id + QLatin1Char('2')}));

    // The fake server matched a decoded path; the target shows the URN sent percent-encoded.
    EXPECT_EQ(fake.requests("GET", videoStatusPath).at(0).target, "/rest/videos/urn%3Ali%3Avideo%3AV1");
    const auto post = fake.requests("POST", "/rest/posts").at(0);
    // Parentheses in the commentary reach LinkedIn escaped with a backslash.
    EXPECT_EQ(jsonOf(post.body)[QStringLiteral("commentary")].toString(), QStringLiteral("Hello \\(world\\)"));
    EXPECT_EQ(post.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(fake.requests("GET", postStatusPath).at(0).target,
              "/rest/posts/urn%3Ali%3Ashare%3A77?viewContext=AUTHOR");
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

// Each case's plan or part reply breaks the upload at a different check, and partsSent counts the
// PUTs made before the run stopped.
TEST_F(LinkedInUploadTest, PartFailures) {
    const QByteArray video = pattern(1000);
    const QUrl file = writeFile(QStringLiteral("clip.mov"), video);
    // A 201 counts as a successful part, so only the 31-character ETag fails in that case.
    FakeReply shortETag = FakeReply::json("", 201);
    shortETag.headers.emplace("ETag", "\"" + std::string(31, 'b') + "\"");
    FakeReply emptyETag = FakeReply::json("", 200);
    emptyETag.headers.emplace("ETag", "\"\"");
    const struct {
        std::vector<std::pair<std::int64_t, std::int64_t>> plan;
        std::optional<FakeReply> partReply;
        const char* message;
        std::size_t partsSent;
    } cases[] = {
        {{{0, 499}}, std::nullopt, "Uploaded 500 of 1000 bytes \xE2\x80\x94 chunk plan mismatch.", 1},
        {{}, std::nullopt, "Uploaded 0 of 1000 bytes \xE2\x80\x94 chunk plan mismatch.", 0},
        {{{0, 499}, {500, 498}}, std::nullopt, "Chunk 2/2 has an invalid size.", 1},
        {{{0, 999}, {1000, 1000}}, std::nullopt, "Chunk 2/2 starts past end of file.", 1},
        {{{0, 999}}, shortETag, "Chunk 1/1 returned an invalid ETag.", 1},
        {{{0, 999}}, emptyETag, "Chunk 1/1 missing ETag \xE2\x80\x94 cannot finalize upload.", 1},
        {{{0, 999}}, FakeReply::json("", 204), "Chunk 1/1 failed with status 204", 1},
    };
    for (const auto& c : cases) {
        fake.clearRequests();
        servePlan(c.plan);
        if (c.partReply) {
            fake.reply("PUT", "/upload/part/0", *c.partReply);
        }
        const BackendProgress failed = upload(file);
        EXPECT_EQ(failed.status, QStringLiteral("error"));
        EXPECT_EQ(failed.message, QString::fromUtf8(c.message));
        // For these failures the raw error is the same text the user is shown.
        EXPECT_EQ(failed.rawError, QString::fromUtf8(c.message));
        std::size_t sent = 0;
        for (const auto& request : fake.requests()) {
            sent += request.method == "PUT" ? 1 : 0;
        }
        EXPECT_EQ(sent, c.partsSent) << c.message;
        // No post is created after any part failure.
        EXPECT_TRUE(fake.requests("POST", "/rest/posts").empty());
    }
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(LinkedInUploadTest, StillWaitingForTheUploadIsConfirmedTwiceThenGivenUp) {
    // The plan is served without its "value" wrapper.
    servePlan({{0, 99}}, false);
    fake.reply("GET", videoStatusPath, status("WAITING_UPLOAD"));

    const BackendProgress failed = upload(writeFile(QStringLiteral("v.mp4"), pattern(100)));

    EXPECT_EQ(failed.message, QStringLiteral("LinkedIn did not confirm your upload in time. Try uploading again."));
    // A small file allows 90 waiting polls: re-finalise at attempts 30 and 45, give up at 90.
    std::vector<std::string> expected = {"initializeUpload", "finalizeUpload"};
    // Attempts 0 to 90 make 91 status polls, and finalise is sent again right after attempts 30
    // and 45.
    for (int attempt = 0; attempt <= 90; ++attempt) {
        expected.push_back("status");
        if (attempt == 30 || attempt == 45) {
            expected.push_back("finalizeUpload");
        }
    }
    EXPECT_EQ(restCalls(), expected);
}

TEST_F(LinkedInUploadTest, WaitingAfterProcessingUsesAllPolls) {
    servePlan({{0, 99}});
    // Once the video has been seen processing, a later WAITING_UPLOAD leads to no second finalise
    // and no cut at 90 polls: all 150 polls are spent.
    fake.replySequence("GET", videoStatusPath, {status("PROCESSING"), status("WAITING_UPLOAD")});

    const BackendProgress failed = upload(writeFile(QStringLiteral("v.mp4"), pattern(100)));

    EXPECT_EQ(failed.message,
              QStringLiteral("Failed to publish LinkedIn post: Upload timed out after 15 minutes. (video status: "
                             "WAITING_UPLOAD)."));
    EXPECT_EQ(fake.requests("GET", videoStatusPath).size(), 150u);
    EXPECT_EQ(fake.requests("POST", "/rest/videos").size(), 2u);  // initialise and the one finalise
}

TEST_F(LinkedInUploadTest, ProcessingFailureNamesTheReason) {
    const std::pair<std::string, const char*> cases[] = {
        {",\"processingFailureReason\":\"bad codec\"", "LinkedIn video processing failed: bad codec"},
        {"", "LinkedIn video processing failed: unknown reason"},
    };
    const QUrl file = writeFile(QStringLiteral("v.mp4"), pattern(100));
    for (const auto& [reason, message] : cases) {
        // The plan is served again for each case so that its initialise gets the planned reply.
        servePlan({{0, 99}});
        fake.reply("GET", videoStatusPath, status("PROCESSING_FAILED", reason));
        EXPECT_EQ(upload(file).message, QString::fromUtf8(message));
    }
}

TEST_F(LinkedInUploadTest, PostCreation) {
    const QUrl file = writeFile(QStringLiteral("v.mp4"), pattern(100));
    fake.reply("GET", videoStatusPath, status("AVAILABLE"));
    fake.reply("GET", "/rest/posts/urn:li:ugcPost:123",
               FakeReply::json(R"({"id":"123","lifecycleState":"PUBLISHED","publishedAt":1})"));
    fake.reply("GET", postStatusPath, postRecord("PUBLISHED", true));
    // Cases: a 422 saying the asset is still processing, retried once; a bare id "123" read as
    // urn:li:ugcPost:123; a 200; a 403 that is not retried; a 201 without an id; an id containing
    // path segments.
    const struct {
        std::vector<FakeReply> replies;
        const char* status;
        const char* outcome;  // the link, or the error message
        std::size_t posts;
    } cases[] = {
        {{FakeReply::json("{\"message\":\"Asset is still processing\"}", 422), created("X-RestLi-Id")},
         "done",
         "https://www.linkedin.com/feed/update/urn:li:share:77/",
         2},
        {{created("X-RESTLI-ID", "123")}, "done", "https://www.linkedin.com/feed/update/urn:li:ugcPost:123/", 1},
        {{FakeReply::json("{}", 200)}, "error", "Failed to publish LinkedIn post: (200) {}", 1},
        {{FakeReply::json("{\"message\":\"still processing\"}", 403)},
         "error",
         "Failed to publish LinkedIn post: (403) {\"message\":\"still processing\"}",
         1},
        {{FakeReply::json("", 201)}, "error", "Failed to publish LinkedIn post: LinkedIn did not return a post ID.", 1},
        {{created("X-RestLi-Id", "urn:li:share:7/../x")},
         "error",
         "Failed to publish LinkedIn post: Invalid post URN.",
         1},
    };
    for (const auto& c : cases) {
        fake.clearRequests();
        servePlan({{0, 99}});
        // The replies are given in turn, one per creation request.
        fake.replySequence("POST", "/rest/posts", c.replies);
        const BackendProgress result = upload(file);
        EXPECT_EQ(result.status, QString::fromLatin1(c.status)) << c.outcome;
        // A finished case is judged by its link, a failed one by its message.
        EXPECT_EQ((result.status == QLatin1String("done") ? result.url : result.message).toStdString(), c.outcome);
        EXPECT_EQ(fake.requests("POST", "/rest/posts").size(), c.posts) << c.outcome;
    }
    // The retried creation waited for the video to be available again.
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(LinkedInUploadTest, EveryRetryablePostAnswerIsRetriedWhereverLinkedInPutsIt) {
    const QUrl file = writeFile(QStringLiteral("v.mp4"), pattern(100));
    fake.reply("GET", videoStatusPath, status("AVAILABLE"));
    fake.reply("GET", postStatusPath, postRecord("PUBLISHED", true));
    // Each of the five phrases counts as retryable whether it sits in "message" or in "code".
    for (const char* field : {"message", "code"}) {
        for (const char* phrase : {"MEDIA_ASSET_WAITING_UPLOAD", "Media waiting upload", "Video not yet available",
                                   "Still processing", "Asset is processing"}) {
            SCOPED_TRACE(std::string(field) + ": " + phrase);
            fake.clearRequests();
            servePlan({{0, 99}});
            const std::string refusal = "{\"" + std::string(field) + "\":\"" + phrase + "\",\"status\":422}";
            fake.replySequence("POST", "/rest/posts", {FakeReply::json(refusal, 422), created()});

            const BackendProgress result = upload(file);

            EXPECT_EQ(result.status, QStringLiteral("done")) << result.message.toStdString();
            EXPECT_EQ(fake.requests("POST", "/rest/posts").size(), 2u);
        }
    }
}

TEST_F(LinkedInUploadTest, ARefusedPostShowsLinkedInsIdentifierButNoRememberedSignInCode) {
    const QString signInCode = QStringLiteral("AQTliSignInCode-5e0b7a");
    // The sign-in code is remembered as a secret, so it must show as [redacted] while LinkedIn's
    // own code DUPLICATE_POST stays readable.
    rememberSecret(signInCode);  // as the sign-in listener does when the browser brings it back
    servePlan({{0, 99}});
    fake.reply("GET", videoStatusPath, status("AVAILABLE"));
    fake.reply("POST", "/rest/posts",
               FakeReply::json(
                   "{\"code\":\"DUPLICATE_POST\",\"message\":\"seen with " + signInCode.toStdString() + "\"}", 422));

    const BackendProgress failed = upload(writeFile(QStringLiteral("v.mp4"), pattern(100)));

    const QString shown = QStringLiteral(
        "Failed to publish LinkedIn post: (422) {\"code\":\"DUPLICATE_POST\",\"message\":\"seen with "
        "[redacted]\"}");
    EXPECT_EQ(failed.message, shown);
    EXPECT_EQ(failed.rawError, shown);
}

TEST_F(LinkedInUploadTest, RetriedCreationsAreQuotedWhenThePollsRunOut) {
    servePlan({{0, 99}});
    fake.reply("GET", videoStatusPath, status("AVAILABLE"));
    // Every creation is refused, so the 150 attempts run out and the final message quotes the last
    // refusal.
    fake.reply("POST", "/rest/posts", FakeReply::json("{\"message\":\"Asset is still processing\"}", 422));

    const BackendProgress failed = upload(writeFile(QStringLiteral("v.mp4"), pattern(100)));

    EXPECT_EQ(failed.message,
              QStringLiteral("Failed to publish LinkedIn post: Upload timed out after 15 minutes. (video status: "
                             "AVAILABLE). Last error: Failed to publish LinkedIn post: (422) {\"message\":\"Asset is "
                             "still processing\"}"));
    EXPECT_EQ(fake.requests("POST", "/rest/posts").size(), 150u);
}

TEST_F(LinkedInUploadTest, PublishWait) {
    const QUrl file = writeFile(QStringLiteral("v.mp4"), pattern(100));
    const FakeReply missing = FakeReply::error(404);
    const FakeReply pending = postRecord("PUBLISH_REQUESTED");
    // Two 404s in a row, PUBLISHED or 30 polls end the wait as done; a single 404 between pending
    // answers does not, and PUBLISH_FAILED ends it with an error.
    const struct {
        std::vector<FakeReply> replies;
        const char* status;
        std::size_t polls;
    } cases[] = {
        {{missing, missing}, "done", 2},
        {{missing, pending, missing, missing}, "done", 4},
        {{pending}, "done", 30},
        {{pending, postRecord("PUBLISHED", true)}, "done", 2},
        {{pending, postRecord("PUBLISH_FAILED", true)}, "error", 2},
    };
    for (const auto& c : cases) {
        fake.clearRequests();
        servePlan({{0, 99}});
        fake.reply("GET", videoStatusPath, status("AVAILABLE"));
        fake.reply("POST", "/rest/posts", created());
        fake.replySequence("GET", postStatusPath, c.replies);
        const BackendProgress result = upload(file);
        EXPECT_EQ(result.status, QString::fromLatin1(c.status));
        if (result.status == QLatin1String("done")) {
            EXPECT_EQ(result.url, QStringLiteral("https://www.linkedin.com/feed/update/urn:li:share:77/"));
        } else {
            EXPECT_EQ(result.message,
                      QStringLiteral("Failed to publish LinkedIn post: LinkedIn rejected the post during processing."));
        }
        EXPECT_EQ(fake.requests("GET", postStatusPath).size(), c.polls);
    }
}

TEST_F(LinkedInUploadTest, ExpiredApiVersionIsNamed) {
    // A 426 at initialise is reported as an expired API version, with LinkedIn's body appended.
    initialiseReply = FakeReply::json("{\"message\":\"version\"}", 426);

    const BackendProgress failed = upload(writeFile(QStringLiteral("v.mp4"), pattern(100)));

    const QString expected = QStringLiteral(
        "Failed to initialise LinkedIn upload: LinkedIn API version expired \u2014 update the app. "
        "({\"message\":\"version\"})");
    EXPECT_EQ(failed.message, expected);
    EXPECT_EQ(failed.rawError, expected);
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(LinkedInUploadTest, BudgetStopsThePartsButNotACreatedPost) {
    const QUrl file = writeFile(QStringLiteral("v.mp4"), pattern(200));
    servePlan({{0, 99}, {100, 199}});
    // The first part pushes the fixture's clock 901 s forward, past the 15-minute budget, so the
    // second part is never sent.
    fake.on("PUT", "/upload/part/0", [this](const RecordedRequest&) {
        time.advance(901s);
        FakeReply reply = FakeReply::json("", 200);
        reply.headers.emplace("ETag", etagFor(0));
        return reply;
    });
    const BackendProgress failed = upload(file);
    EXPECT_EQ(failed.message, QStringLiteral("Upload timed out after 15 minutes."));
    EXPECT_TRUE(fake.requests("PUT", "/upload/part/1").empty());

    // Once LinkedIn has created the post, a budget spent while it publishes still ends done.
    servePlan({{0, 199}});
    fake.reply("GET", videoStatusPath, status("AVAILABLE"));
    fake.reply("POST", "/rest/posts", created());
    // A post that already exists still ends done, after a single publish poll, even though this
    // poll moves the clock 1000 s.
    fake.on("GET", postStatusPath, [this](const RecordedRequest&) {
        time.advance(1000s);
        return postRecord("PUBLISH_REQUESTED");
    });
    fake.clearRequests();
    const BackendProgress done = upload(file);
    EXPECT_EQ(done.status, QStringLiteral("done"));
    EXPECT_EQ(done.url, QStringLiteral("https://www.linkedin.com/feed/update/urn:li:share:77/"));
    EXPECT_EQ(fake.requests("GET", postStatusPath).size(), 1u);
}

TEST_F(LinkedInUploadTest, CancelDuringAPartEndsCancelledAtOnce) {
    servePlan({{0, 99}});
    fake.reply("PUT", "/upload/part/0", FakeReply::json("", 200));
    // The stall holds the part request open so that the cancel lands while it is in flight.
    fake.fault("PUT", "/upload/part/0", Fault::stall());
    backend->upload(writeFile(QStringLiteral("v.mp4"), pattern(100)), QStringLiteral("t"), QString(),
                    QStringLiteral("PUBLIC"), false, std::nullopt);
    ASSERT_TRUE(eventually([&] { return !fake.requests("PUT", "/upload/part/0").empty(); }));

    backend->cancelUpload();

    // Cancelling sets this record at once, with percent 0, without waiting for the stalled part.
    const BackendProgress cancelled{QStringLiteral("cancelled"), 0, QStringLiteral("Cancelled."), QString(),
                                    std::nullopt};
    EXPECT_EQ(backend->pollProgress(), cancelled);
    // The stall is released only after the backend is gone, so the fake server's handler can
    // finish.
    backend.reset();  // waits for the run to end
    EXPECT_TRUE(leftoverCopies().isEmpty());
    fake.releaseStalls();
}

TEST_F(LinkedInUploadTest, FileChecks) {
    const QString oversized = dir.filePath(QStringLiteral("big.mp4"));
    {
        // Sparse: no disk space taken.
        QFile file(oversized);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over 500 × 1024 × 1024, written as a sparse file.
        ASSERT_TRUE(file.resize(524'288'001));
    }
    const std::pair<QUrl, const char*> cases[] = {
        {writeFile(QStringLiteral("empty.mp4"), QByteArray()), "Video file is empty."},
        {QUrl::fromLocalFile(oversized), "Video must be under 500 MB for LinkedIn."},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mp4"))),
         "Upload failed. Check your LinkedIn authentication in Settings."},
    };
    for (const auto& [video, message] : cases) {
        const BackendProgress failed = upload(video);
        EXPECT_EQ(failed.message, QString::fromUtf8(message));
        EXPECT_TRUE(leftoverCopies().isEmpty()) << message;
    }
    // None of these files reached initialise.
    EXPECT_TRUE(fake.requests("POST", "/rest/videos").empty());
}

TEST_F(LinkedInUploadTest, WithoutAMemberNothingIsCopiedOrSent) {
    // An empty member id stops the upload before any copy is made or any request is sent.
    keychain.save(QString(), KeychainKey::liPersonId);
    const BackendProgress failed = upload(writeFile(QStringLiteral("v.mp4"), pattern(100)));
    EXPECT_EQ(failed.message, QStringLiteral("Not authenticated with LinkedIn. Re-authenticate in Settings."));
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(LinkedInUploadTest, CoverPhotoGoesToItsOwnAddress) {
    const QByteArray cover = pattern(50);
    const QUrl coverFile = writeFile(QStringLiteral("cover"), cover);
    const QUrl video = writeFile(QStringLiteral("v.mp4"), pattern(100));
    fake.reply("GET", videoStatusPath, status("AVAILABLE"));
    servePublished();
    std::vector<int> coverPercents;
    // Notes the percent as the cover arrives and accepts it with a 201.
    fake.on("PUT", "/upload/cover", [&](const RecordedRequest&) {
        coverPercents.push_back(backend->pollProgress().percent);
        return FakeReply::json("", 201);
    });

    servePlan({{0, 99}}, true, ",\"thumbnailUploadUrl\":\"" + fake.url("/upload/cover").toStdString() + "\"");
    EXPECT_EQ(upload(video, coverFile).status, QStringLiteral("done"));
    const auto covers = fake.requests("PUT", "/upload/cover");
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0].body, cover.toStdString());
    EXPECT_EQ(covers[0].header("media-type-family"), "STILLIMAGE");
    EXPECT_EQ(covers[0].header("Content-Type"), "application/octet-stream");
    EXPECT_FALSE(covers[0].hasHeader("Authorization"));
    // The cover arrives at 88 percent, after the single part.
    EXPECT_EQ(coverPercents, std::vector<int>{88});
    const auto initialise = fake.requests("POST", "/rest/videos").at(0);
    // With a cover, initialise asks for a thumbnail upload.
    EXPECT_TRUE(
        jsonOf(initialise.body)[QStringLiteral("initializeUploadRequest")][QStringLiteral("uploadThumbnail")].toBool());
    EXPECT_TRUE(leftoverCopies().isEmpty());

    // A plan without thumbnailUploadUrl, and one whose URL lies outside the fake server, both stop
    // the upload with these texts.
    const std::pair<std::string, const char*> refusals[] = {
        {"", "LinkedIn did not return a cover photo upload URL. Try again without a cover photo."},
        {",\"thumbnailUploadUrl\":\"http://example.com/cover\"", "Invalid cover photo upload URL."},
    };
    for (const auto& [extra, message] : refusals) {
        servePlan({{0, 99}}, true, extra);
        EXPECT_EQ(upload(video, coverFile).message, QString::fromUtf8(message));
    }
    // A 500 for the cover is reported with its status; an empty cover file is refused by name.
    fake.reply("PUT", "/upload/cover", FakeReply::json("", 500));
    servePlan({{0, 99}}, true, ",\"thumbnailUploadUrl\":\"" + fake.url("/upload/cover").toStdString() + "\"");
    EXPECT_EQ(upload(video, coverFile).message, QStringLiteral("Cover photo upload failed (500)."));
    EXPECT_EQ(upload(video, writeFile(QStringLiteral("empty.jpg"), QByteArray())).message,
              QStringLiteral("Cover photo file is empty."));
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

}  // namespace
