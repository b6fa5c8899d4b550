/*
 * Drives the native YouTube backend against a fake Google server and checks the records it
 * reports. It also tests the pure helpers the backend relies on: whole-percent progress, the video
 * resource JSON and its category ids. The fixture stores tokens and scripts a happy path of three
 * exchanges: a POST that opens a resumable session whose Location points back at the fake, one PUT
 * carrying the file, and a playlist POST answered 404. Each test overrides only the reply or fault
 * it studies, starts an upload, reads the final record through finalRecord, and inspects the
 * recorded requests. Records are compared whole, as status, percent, message, url and raw error.
 */
#include "backends/youtube/whole_percent_progress.h"
#include "backends/youtube/youtube_resumable_upload.h"
#include "backends/youtube/youtube_video_resource.h"
#include "fakes/dropping_server.h"
#include "youtube_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <future>

using namespace vellomar;
using namespace vellomar::testing;
using namespace std::chrono_literals;

namespace {

// Path of the session-opening POST; requests are matched by path, and the query is checked
// separately through target.
const std::string initiatePath = "/upload/youtube/v3/videos";
// Address the fake hands out in Location; PUTs to it are the file transfer.
const std::string sessionPath = "/upload/session/1";
const std::string playlistPath = "/youtube/v3/playlistItems";
// Sentence expected when neither the transfer answer nor the file problem maps to a more specific
// one.
const QString fallback = QStringLiteral("Upload failed. Check your YouTube authentication in Settings.");
// Sentence for every session refusal that is not recognised as a quota refusal.
const QString initFailed = QStringLiteral("Failed to initiate YouTube upload.");
// Sentence for quota refusals of the session-opening POST, recognised by status or by marker text
// in the body.
const QString dailyQuota = QStringLiteral("YouTube daily upload quota exceeded (6 uploads/day). Try again tomorrow.");

// Parses text as a JSON object so that bodies compare by content, not by key order or spacing;
// text that is not a JSON object yields an empty object.
QJsonObject jsonOf(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Success answer for the session POST: an empty JSON body with a Location header naming where the
// file is to be PUT.
FakeReply sessionOpened(const std::string& location) {
    FakeReply reply = FakeReply::json("{}");
    reply.headers.emplace("Location", location);
    return reply;
}

// Fixture whose constructor stores tokens, scripts the happy path and fills in metadata, so each
// test replaces only the step it examines.
class YouTubeUpload : public YouTubeFixture {
protected:
    YouTubeUpload() {
        // The stored access token has 3540 seconds of life, so the first test can require that no
        // /token request is made.
        storeTokens("ya29.valid-access", "1//stored-refresh", 3540s);
        // The Location is built from the fake's own address, so the PUT lands on the same fake
        // server.
        google.reply("POST", initiatePath, sessionOpened(google.url(sessionPath).toStdString()));
        google.reply("PUT", sessionPath, FakeReply::json(R"({"id":"abc","kind":"youtube#video"})", 201));
        // The playlist step fails by default; tests check that this failure never changes the
        // final record.
        google.reply("POST", playlistPath, FakeReply::error(404));
        // Every main field is set, including a known category and a playlist id, so both the
        // resource JSON and the playlist step have content to send.
        metadata.title = QStringLiteral("Launch day");
        metadata.description = QStringLiteral("All of it");
        metadata.tags = QStringList({"launch", "demo"});
        metadata.category = QStringLiteral("Music");
        metadata.privacy = PrivacyLevel::unlisted;
        metadata.youtubePlaylistId = QStringLiteral("PL123");
    }

    // Starts an upload of a generated file and blocks until the final record arrives; the default
    // size is 3 * 1024 * 1024 + 1 = 3145729 bytes.
    BackendProgress uploadAndWait(NativeYouTubeBackend& backend, std::int64_t size = 3 * 1024 * 1024 + 1) {
        backend.upload(QUrl::fromLocalFile(videoFile(size)), metadata);
        return finalRecord(backend);
    }

    // No text of the run carries a credential.
    static void expectNoSecrets(const BackendProgress& record) {
        // Covers the stored access token, the stored refresh token and the fixture's clientSecret.
        for (const char* secret : {"ya29.valid-access", "1//stored-refresh", clientSecret}) {
            EXPECT_FALSE(record.message.contains(QLatin1String(secret)));
            // A missing raw error counts as empty text and so passes.
            EXPECT_FALSE(record.rawError.value_or(QString()).contains(QLatin1String(secret)));
        }
    }

    // Sent by every upload; tests may change fields before calling uploadAndWait.
    UploadMetadata metadata;
};

}  // namespace

// Holds the PUT reply behind a promise so the record can be observed after every byte has gone out
// but before the server answers. The test then checks the exact shape of each of the three
// requests.
TEST_F(YouTubeUpload, PublishesWithOneStreamedPutAndEndsDoneWithTheWatchLink) {
    // The answer waits until the test has looked at the record.
    std::promise<void> answer;
    // The shared future can be copied into the handler, which blocks the fake's reply until answer
    // is set.
    google.on("PUT", sessionPath, [held = answer.get_future().share()](const RecordedRequest&) {
        held.wait();
        return FakeReply::json(R"({"id":"abc","kind":"youtube#video"})", 201);
    });
    auto backend = makeBackend();
    const std::int64_t size = 3 * 1024 * 1024 + 1;
    backend->upload(QUrl::fromLocalFile(videoFile(size)), metadata);

    // Every byte is out while the answer is still pending.
    EXPECT_TRUE(google.waitForRequests(2, 10s));
    // Uploading at 100% is expected while the answer is pending, so done must come only from the
    // server's reply.
    const BackendProgress sent = backend->pollProgress();
    EXPECT_EQ(sent, (BackendProgress{"uploading", 100, QStringLiteral("Uploading\u2026 100%"), {}, std::nullopt}));
    // Releases the held PUT reply so the run can finish.
    answer.set_value();
    EXPECT_EQ(finalRecord(*backend),
              (BackendProgress{"done", 100, "Upload complete!", "https://www.youtube.com/watch?v=abc", std::nullopt}));

    const auto opened = google.requests("POST", initiatePath);
    ASSERT_EQ(opened.size(), 1U);
    // The resumable upload type and the parts list travel in the query of the opening POST.
    EXPECT_EQ(opened[0].target, initiatePath + "?uploadType=resumable&part=snippet,status");
    EXPECT_EQ(opened[0].header("Authorization"), "Bearer ya29.valid-access");
    EXPECT_EQ(opened[0].header("Content-Type"), "application/json");
    EXPECT_EQ(opened[0].header("X-Upload-Content-Type"), "video/*");
    // The declared length equals the generated file's size, matching the PUT's Content-Length
    // below.
    EXPECT_EQ(opened[0].header("X-Upload-Content-Length"), std::to_string(size));
    // The body is exactly the metadata's resource JSON, whose content is covered by the
    // YouTubeVideoResource tests below.
    EXPECT_EQ(jsonOf(opened[0].body), YouTubeVideoResource::json(metadata));

    const auto puts = google.requests("PUT", sessionPath);
    ASSERT_EQ(puts.size(), 1U);
    // The PUT carries no bearer token; only the session address identifies the upload.
    EXPECT_FALSE(puts[0].hasHeader("Authorization")) << "the session address is its own authority";
    EXPECT_EQ(puts[0].header("Content-Type"), "video/*");
    EXPECT_EQ(puts[0].header("Content-Length"), std::to_string(size));
    // bodySize confirms that the whole file went out in this one PUT.
    EXPECT_EQ(puts[0].bodySize, static_cast<std::size_t>(size));

    const auto playlist = google.requests("POST", playlistPath);
    // The playlist POST is made once and is not retried after its 404, yet the final record is
    // still done.
    ASSERT_EQ(playlist.size(), 1U) << "its 404 changes nothing";
    EXPECT_EQ(playlist[0].target, playlistPath + "?part=snippet");
    EXPECT_EQ(playlist[0].header("Authorization"), "Bearer ya29.valid-access");
    // The insert names playlist PL123 and the video id abc taken from the PUT answer.
    EXPECT_EQ(jsonOf(playlist[0].body),
              jsonOf(R"({"snippet":{"playlistId":"PL123","resourceId":{"kind":"youtube#video","videoId":"abc"}}})"));
    // No token refresh happens, because the stored access token is still within its lifetime.
    EXPECT_TRUE(google.requests("POST", "/token").empty());
}

// Walks one WholePercentProgress through sent/total pairs. A total of zero or below yields
// nothing, and a percent is returned only when it differs from the last one reported. Example: 1
// of 3 gives 33 and 2 of 3 gives 66, so fractions are cut rather than rounded; a repeat of 1 of 3
// gives nothing.
TEST(YouTubeProgress, IsReportedOncePerWholePercent) {
    WholePercentProgress progress;
    const std::tuple<std::int64_t, std::int64_t, std::optional<int>> steps[] = {
        {0, 0, std::nullopt}, {0, -1, std::nullopt}, {0, 3, 0}, {1, 3, 33}, {1, 3, std::nullopt}, {2, 3, 66},
        {3, 3, 100},          {3, 3, std::nullopt},
    };
    for (const auto& [sent, total, percent] : steps) {
        EXPECT_EQ(progress.next(sent, total), percent) << sent << " of " << total;
    }
    // The message joins the ellipsis character, a space, the percent and a percent sign.
    EXPECT_EQ(YouTubeResumableUpload::progressMessage(33), QStringLiteral("Uploading\u2026 33%"));
}

// Compares parts and JSON for empty metadata and for metadata with every optional field set. Empty
// metadata still gets category 24, public privacy, false kids and embeddable flags and
// publicStatsViewable true. Optional status keys appear only for true flags, and recordingDetails
// appears only with a location.
TEST(YouTubeVideoResource, OmitsWhatIsNotGivenAndDeclaresOnlyWhatIsTrue) {
    UploadMetadata plain;
    UploadMetadata full;
    full.title = QStringLiteral("T");
    full.tags = QStringList({"x"});
    full.category = QStringLiteral("Gaming");
    full.privacy = PrivacyLevel::isPrivate;
    full.youtubeLanguage = QStringLiteral("en");
    full.youtubeTitleLanguage = QStringLiteral("de");
    full.youtubeLicense = QStringLiteral("creativeCommon");
    full.youtubeEmbeddable = true;
    full.youtubeMadeForKids = true;
    full.youtubeAgeRestricted = true;
    full.youtubePaidPromo = true;
    full.youtubeContainsAI = true;
    full.youtubeLocation = QStringLiteral(" ");  // untrimmed: a space is a location
    // Each case pairs a trace name and the metadata with the parts list and JSON it must produce.
    const std::tuple<const char*, UploadMetadata, const char*, const char*> cases[] = {
        {"nothing optional", plain, "snippet,status",
         R"({"snippet":{"title":"","description":"","tags":[],"categoryId":"24"},
             "status":{"privacyStatus":"public","selfDeclaredMadeForKids":false,"embeddable":false,
                       "publicStatsViewable":true}})"},
        {"everything", full, "snippet,status,recordingDetails",
         R"({"snippet":{"title":"T","description":"","tags":["x"],"categoryId":"20","defaultAudioLanguage":"en",
                        "defaultLanguage":"de"},
             "status":{"privacyStatus":"private","selfDeclaredMadeForKids":true,"embeddable":true,
                       "publicStatsViewable":true,"license":"creativeCommon","containsSyntheticMedia":true,
                       "hasPaidProductPlacement":true,"contentRating":{"ytRating":"ytAgeRestricted"}},
             "recordingDetails":{"locationDescription":" "}})"},
    };
    for (const auto& [name, metadata, parts, json] : cases) {
        SCOPED_TRACE(name);
        // parts lists recordingDetails only in the full case, where a location is given.
        EXPECT_EQ(YouTubeVideoResource::parts(metadata), QByteArray(parts));
        EXPECT_EQ(YouTubeVideoResource::json(metadata), jsonOf(json));
    }
}

// Names are matched case-sensitively: "music" and the empty name fall back to 24, the same id
// Entertainment has, as does any unlisted name such as Comedy.
TEST(YouTubeVideoResource, CategoryIdsWithEntertainmentForAnythingUnknown) {
    const std::pair<const char*, const char*> table[] = {
        {"Entertainment", "24"},   {"Music", "10"},           {"Gaming", "20"},        {"Education", "27"},
        {"Sports", "17"},          {"People & Blogs", "22"},  {"Howto & Style", "26"}, {"Science & Technology", "28"},
        {"News & Politics", "25"}, {"Film & Animation", "1"}, {"music", "24"},         {"", "24"},
        {"Comedy", "24"},
    };
    for (const auto& [category, id] : table) {
        EXPECT_EQ(YouTubeVideoResource::categoryId(QString::fromUtf8(category)), QString::fromLatin1(id)) << category;
    }
}

// Runs nine refusals of the session-opening POST through one backend. Quota is recognised by
// status 429 or by a quota marker in a body that decodes as UTF-8; every other case, including 201
// or an unusable Location, is the generic init failure. No PUT follows any of them.
TEST_F(YouTubeUpload, SessionRefusalsTellQuotaApartFromTheRest) {
    // Adds a Location header to a reply, for the cases that look successful by status but fail in
    // another way.
    const auto withLocation = [](FakeReply reply, std::string location) {
        reply.headers.emplace("Location", std::move(location));
        return reply;
    };
    const std::tuple<const char*, FakeReply, QString> cases[] = {
        {"429", FakeReply::error(429), dailyQuota},
        {"403 rate limit", FakeReply::json(R"({"error":{"errors":[{"reason":"rateLimitExceeded"}]}})", 403),
         dailyQuota},
        {"400 exhausted", FakeReply::json("RESOURCE_EXHAUSTED", 400), dailyQuota},
        {"marker in a body that is not UTF-8", FakeReply::json("rateLimitExceeded \xFF", 400), initFailed},
        {"401", FakeReply::error(401), initFailed},
        {"500", FakeReply::error(500), initFailed},
        {"200 without Location", FakeReply::json("{}"), initFailed},
        {"200 with an unusable Location", withLocation(FakeReply::json("{}"), "not an address"), initFailed},
        {"201 with a Location", withLocation(FakeReply::json("{}", 201), google.url(sessionPath).toStdString()),
         initFailed},
    };
    auto backend = makeBackend();
    // One backend serves every case, so each run also shows that it can start again after an
    // error.
    for (const auto& [name, reply, message] : cases) {
        SCOPED_TRACE(name);
        // Clearing recorded requests lets each case check the absence of a PUT for itself alone.
        google.clearRequests();
        google.reply("POST", initiatePath, reply);
        const BackendProgress record = uploadAndWait(*backend);
        // Error records keep 0 percent and no url, and carry the same sentence as both message and
        // raw error.
        EXPECT_EQ(record, (BackendProgress{"error", 0, message, {}, message}));
        EXPECT_TRUE(google.requests("PUT", sessionPath).empty());
    }
}

TEST_F(YouTubeUpload, APlainHttpSessionAddressIsRefusedUnlessTheApiHostIsALocalTestHost) {
    // "localhost" reaches the same fake, but only 127.0.0.1 counts as a test host.
    settings.googleApiHost = QStringLiteral("http://localhost:%1").arg(google.port());
    auto backend = makeBackend();
    // The session opens against the fake, but its plain-http localhost Location is refused, giving
    // the init failure.
    EXPECT_EQ(uploadAndWait(*backend).message, initFailed);
    // Exactly one opening POST shows that the refusal comes after the session answer, not before
    // it.
    EXPECT_EQ(google.requests("POST", initiatePath).size(), 1U);
    EXPECT_TRUE(google.requests("PUT", sessionPath).empty());
}

// Each transfer status becomes its own sentence with the status in brackets. A success reply
// without a string id gives the fallback, with a raw error that mentions "id". Every record is
// also checked for leaked credentials.
TEST_F(YouTubeUpload, TransferAnswersBecomeTheirSentences) {
    const std::tuple<FakeReply, QString, const char*> cases[] = {
        {FakeReply::error(429), QStringLiteral("YouTube upload quota exceeded \u2014 try again later. (429)"), nullptr},
        {FakeReply::error(403), QStringLiteral("YouTube account does not have upload permission. (403)"), nullptr},
        {FakeReply::error(401), QStringLiteral("YouTube session expired \u2014 re-authenticate in Settings. (401)"),
         nullptr},
        {FakeReply::error(503), QStringLiteral("YouTube server error \u2014 try again in a moment. (503)"), nullptr},
        {FakeReply::error(308), QStringLiteral("YouTube upload failed. (308)"), nullptr},
        {FakeReply::error(400), QStringLiteral("YouTube upload failed. (400)"), nullptr},
        {FakeReply::json(R"({"kind":"youtube#video"})", 201), fallback, "\"id\""},
        {FakeReply::json(R"({"id":7})", 200), fallback, "\"id\""},
    };
    auto backend = makeBackend();
    for (const auto& [reply, message, rawPart] : cases) {
        SCOPED_TRACE(message.toStdString());
        // Only the PUT reply changes per case; the session POST keeps the fixture's happy answer.
        google.reply("PUT", sessionPath, reply);
        const BackendProgress record = uploadAndWait(*backend);
        EXPECT_EQ(record.status, QStringLiteral("error"));
        EXPECT_EQ(record.message, message);
        const QString raw = record.rawError.value_or(QString());
        // With no rawPart the raw error must equal the message; otherwise it only has to contain
        // that fragment.
        EXPECT_TRUE(rawPart == nullptr ? raw == message : raw.contains(QLatin1String(rawPart))) << raw.toStdString();
        expectNoSecrets(record);
    }
}

TEST_F(YouTubeUpload, AConnectionLostMidBodyIsTheNoConnectionSentence) {
    // The connection is dropped after 256 KiB of a 16 MiB body, so the failure happens in the
    // middle of the transfer.
    google.fault("PUT", sessionPath, Fault::dropRequestAfter(256 * 1024));
    auto backend = makeBackend();
    const BackendProgress record = uploadAndWait(*backend, 16 * 1024 * 1024);
    EXPECT_EQ(record.status, QStringLiteral("error"));
    EXPECT_EQ(record.message, QStringLiteral("No internet connection \u2014 check your network and try again."));
    // The raw error keeps some detail, while the message stays the fixed sentence.
    EXPECT_FALSE(record.rawError.value_or(QString()).isEmpty());
    expectNoSecrets(record);
}

// A holding server takes the first MiB of a 256 MiB body and then stalls the PUT, so cancel
// arrives mid-body.
TEST_F(YouTubeUpload, CancelInTheMiddleOfTheBodyEndsCancelledAtOnce) {
    const DroppingServer holding(1024 * 1024, DroppingServer::AtLimit::hold);
    // The session Location points at the holding server, so the PUT goes there instead of to the
    // fake.
    google.reply("POST", initiatePath, sessionOpened(holding.url("/session").toStdString()));
    auto backend = makeBackend();
    backend->upload(QUrl::fromLocalFile(videoFile(256LL * 1024 * 1024)), metadata);

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls every 2 ms, for up to 10 seconds, until the holding server has received its full MiB.
    while (holding.received() < 1024 * 1024 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    // The record must still be uploading, which proves the cancel lands during the transfer.
    ASSERT_TRUE(backend->pollProgress().message.startsWith(QStringLiteral("Uploading\u2026 ")));
    const auto cancelledAt = std::chrono::steady_clock::now();
    backend->cancelUpload();
    // No look at the record right after the cancel: a report the run was already making may
    // still turn YouTube's idle cancel record back into uploading until the run ends.
    EXPECT_EQ(finalRecord(*backend, 2s), (BackendProgress{"cancelled", 0, "Cancelled.", {}, std::nullopt}));
    // Cancelled must arrive within a second of cancelUpload, not after the stalled transfer times
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 1s);
}

TEST_F(YouTubeUpload, ATransferWithNoByteMovingHitsTheIdleTimeOut) {
    // With a 200 ms timeout and a server that stalls after 64 KiB of a 64 MiB body, no byte moves
    // and the idle timeout fires.
    options.requestTimeout = 200ms;
    const DroppingServer holding(64 * 1024, DroppingServer::AtLimit::hold);
    google.reply("POST", initiatePath, sessionOpened(holding.url("/session").toStdString()));
    auto backend = makeBackend();
    const BackendProgress record = uploadAndWait(*backend, 64 * 1024 * 1024);
    EXPECT_EQ(record.message, QStringLiteral("Request timed out \u2014 check your connection and try again."));
}

// Covers a playlist POST whose connection drops before any byte, and an empty playlist id that
// skips the step. Both must end done with the watch link.
TEST_F(YouTubeUpload, PlaylistFailuresAndAnUntouchedPlaylistLeaveTheUploadDone) {
    const std::tuple<const char*, std::optional<Fault>, const char*> cases[] = {
        {"connection lost", Fault::dropRequestAfter(0), "PL123"},
        {"no playlist", std::nullopt, ""},
    };
    auto backend = makeBackend();
    for (const auto& [name, fault, playlistId] : cases) {
        SCOPED_TRACE(name);
        google.clearRequests();
        if (fault) {
            google.fault("POST", playlistPath, *fault);
        }
        // The empty literal gives an empty id, which is the "no playlist" case.
        metadata.youtubePlaylistId = QString::fromLatin1(playlistId);
        const BackendProgress record = uploadAndWait(*backend);
        EXPECT_EQ(record.status, QStringLiteral("done"));
        EXPECT_EQ(record.url, QStringLiteral("https://www.youtube.com/watch?v=abc"));
        // A playlist request is expected only when an id is set.
        EXPECT_EQ(google.requests("POST", playlistPath).size(), metadata.youtubePlaylistId.isEmpty() ? 0U : 1U);
    }
}

// First, a file that does not exist ends in the fallback sentence with a raw error about reading,
// and no request is made. Then a zero-byte file whose answer id holds & and #: the watch link
// percent-encodes them, and both length headers read 0.
TEST_F(YouTubeUpload, TheRunEndsInAnErrorForAMissingFileAndEscapesAnOddVideoId) {
    auto backend = makeBackend();
    backend->upload(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.mp4"))), metadata);
    const BackendProgress missing = finalRecord(*backend);
    EXPECT_EQ(missing.message, fallback);
    EXPECT_TRUE(missing.rawError.value_or(QString()).contains(QLatin1String("could not be read")));
    // Nothing reaches the server, so the file is read before the session is opened.
    EXPECT_TRUE(google.requests().empty());

    google.reply("PUT", sessionPath, FakeReply::json(R"({"id":"a&b#c"})", 200));
    // & becomes %26 and # becomes %23, so the id can neither end the watch link's query nor start
    // a fragment.
    EXPECT_EQ(uploadAndWait(*backend, 0).url, QStringLiteral("https://www.youtube.com/watch?v=a%26b%23c"));
    const auto puts = google.requests("PUT", sessionPath);
    ASSERT_EQ(puts.size(), 1U);
    EXPECT_EQ(puts[0].header("Content-Length"), "0");
    EXPECT_EQ(google.requests("POST", initiatePath).at(0).header("X-Upload-Content-Length"), "0");
}
