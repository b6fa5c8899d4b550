/*
 * Drives RelayUploader against a real relay on a loopback port and against a scripted fake server.
 * The fixture starts the relay with 1000-byte parts. Tests follow the order the uploader relies
 * on: initMultipart yields a key and uploadId, putPart sends each slice directly, then
 * completeMultipart or abortMultipart runs, and deleteFile removes the stored file. Other tests
 * pin down the user-facing sentence errorMessage builds for each status and step, the exact JSON
 * and headers sent, time-outs surfacing as NetworkError, clean-ups that swallow failures, and
 * which base URLs may carry the token.
 */
#include "core/error_text.h"
#include "core/relay/relay_uploader.h"
#include "fakes/dropping_server.h"
#include "fakes/fake_server.h"
#include "platform/http/http_client.h"
#include "running_relay.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace std::chrono_literals;
using vellomar::testing::FakeReply;
using vellomar::testing::FakeServer;
using vellomar::testing::RunningRelay;

namespace {

// A part PUT's HTTP status plus the etag read from its JSON body; the etag is empty whenever the
// body is not a JSON object holding a string "etag".
struct PartAnswer {
    long status = 0;
    QString etag;
};

// Sends one part from a file slice, as the relay transfer does.
PartAnswer putPart(const RunningRelay& relay, const RelayUploader::Started& started, int number, FileRange slice,
                   const QByteArray& token = RunningRelay::token) {
    // Key and uploadId are percent-encoded into the query so any character the relay puts in them
    // survives; the `token` argument lets a test send a wrong bearer and expect 401.
    HttpRequest request;
    request.method = "PUT";
    request.url = relay.url("/upload/part?key=") + QUrl::toPercentEncoding(started.key) +
                  "&uploadId=" + QUrl::toPercentEncoding(started.uploadId) + "&part=" + QByteArray::number(number);
    request.header("Content-Type", "application/octet-stream");
    request.header("Authorization", "Bearer " + token);
    request.body = HttpBody::fromFile(std::move(slice));
    const HttpResponse response = HttpClient().send(request);
    return {response.status, QJsonDocument::fromJson(response.body).object().value(QStringLiteral("etag")).toString()};
}

// Sends a request with HttpRequest's default method; a Range header is added only for a non-empty
// `range`, so an empty one asks for the whole file.
HttpResponse fetch(const QByteArray& url, const QByteArray& range = {}) {
    HttpRequest request;
    request.url = url;
    if (!range.isEmpty()) {
        request.header("Range", range);
    }
    return HttpClient().send(request);
}

// EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros can only be used in functions
// returning void; the path is returned even if the open failed.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Every byte depends on its offset, so a part stored in the wrong place or a range shifted by one
// shows up as a body mismatch, e.g. i=1 gives 7 and i=251 gives (1757+1)&0xff = 222; the i/251
// term stops the sequence repeating every 256 bytes.
QByteArray patterned(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

// Returns the RelayError's text, or a sentinel string that fails the caller's comparison visibly
// when nothing was thrown; exceptions of other types propagate and fail the test.
QString relayMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const RelayError& error) {
        return error.message();
    }
    return QStringLiteral("<no RelayError>");
}

// Parts of 1000 bytes keep the files small; the app's 5 MiB is only a default.
RelayConfig smallParts() {
    RelayConfig config;
    config.partBytes = 1000;
    return config;
}

// Member order matters: `relay` is declared first, so it is already listening when `uploader`
// reads relay.base() during construction, and it is destroyed after the uploader.
class RelayUploaderTest : public ::testing::Test {
protected:
    RunningRelay relay{smallParts()};
    RelayUploader uploader{relay.base(), QString::fromLatin1(RunningRelay::token)};
    RelayUploader::Session session;
    QTemporaryDir folder;
};

}  // namespace

TEST_F(RelayUploaderTest, UploadsInPartsServesTheSameBytesWithRangesAndDeletes) {
    // 2017 bytes make two full 1000-byte parts plus a 17-byte tail, so the last part is shorter
    // than partBytes.
    const QByteArray content = patterned(2 * 1000 + 17);
    const QString path = writeFile(folder, QStringLiteral("clip.mov"), content);

    const auto started = uploader.initMultipart(session, QStringLiteral("clip.mov"), QStringLiteral("video/mp4"));
    // The key keeps the uploaded name's extension, which later decides the served Content-Type.
    EXPECT_TRUE(started.key.endsWith(QStringLiteral(".mov")));
    std::vector<RelayUploader::Part> parts;
    for (int n = 1; n <= 3; ++n) {
        // n=1..3 gives offsets 0, 1000 and 2000, and the min() gives lengths 1000, 1000 and
        // 2017-2000 = 17.
        const std::int64_t offset = (n - 1) * 1000;
        const PartAnswer answer =
            putPart(relay, started, n, {path, offset, std::min<std::int64_t>(1000, content.size() - offset)});
        ASSERT_EQ(answer.status, 200);
        ASSERT_FALSE(answer.etag.isEmpty());
        parts.push_back({n, answer.etag});
    }
    const auto completed = uploader.completeMultipart(session, started.key, started.uploadId, parts);
    EXPECT_EQ(completed.key, started.key);
    EXPECT_EQ(completed.url, relay.base() + QStringLiteral("/file/") + started.key);

    const HttpResponse whole = fetch(completed.url.toUtf8());
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, content);
    // Init declared video/mp4, yet the served type is video/quicktime, matching the .mov ending of
    // the key rather than the declared type.
    EXPECT_EQ(whole.header("Content-Type"), "video/quicktime");

    // Each row gives the requested range, the expected slice of `content`, and the Content-Range
    // line. 990-1009 crosses the join between parts 1 and 2; "bytes=-5" is a suffix range for the
    // last 5 bytes, 2012-2016; an end beyond the file (99999) is clamped to 2016, leaving 7 bytes.
    const struct {
        QByteArray range;
        qsizetype first;
        qsizetype length;
        QByteArray contentRange;
    } ranges[] = {
        {"bytes=990-1009", 990, 20, "bytes 990-1009/2017"},
        {"bytes=2000-", 2000, 17, "bytes 2000-2016/2017"},
        {"bytes=-5", 2012, 5, "bytes 2012-2016/2017"},
        {"bytes=2010-99999", 2010, 7, "bytes 2010-2016/2017"},
    };
    for (const auto& row : ranges) {
        const HttpResponse part = fetch(completed.url.toUtf8(), row.range);
        EXPECT_EQ(part.status, 206) << row.range.constData();
        EXPECT_EQ(part.header("Content-Range"), row.contentRange) << row.range.constData();
        EXPECT_EQ(part.body, content.mid(row.first, row.length)) << row.range.constData();
    }
    // A start equal to the size (2017) is unsatisfiable: 416 with the total length and no byte
    // span.
    const HttpResponse beyond = fetch(completed.url.toUtf8(), "bytes=2017-");
    EXPECT_EQ(beyond.status, 416);
    EXPECT_EQ(beyond.header("Content-Range"), "bytes */2017");

    uploader.deleteFile(completed.key);
    EXPECT_EQ(fetch(completed.url.toUtf8()).status, 404);
    // After deletion no file remains in the relay's files folder.
    EXPECT_TRUE(QDir(relay.storage() + QStringLiteral("/files")).isEmpty());
}

TEST_F(RelayUploaderTest, AbortForgetsTheUploadAndItsParts) {
    const QString path = writeFile(folder, QStringLiteral("a.mp4"), patterned(100));
    const auto started = uploader.initMultipart(session, QStringLiteral("a.mp4"), QStringLiteral("video/mp4"));
    // Part 1 is stored before the abort, so the final check shows that stored parts are removed,
    // not just forgotten.
    const PartAnswer first = putPart(relay, started, 1, {path, 0, 100});
    ASSERT_EQ(first.status, 200);

    uploader.abortMultipart(session, started.key, started.uploadId);

    // Once aborted, the uploadId is unknown to the relay: further parts get 404, and completion
    // with the etag obtained earlier fails with the generic completion sentence.
    EXPECT_EQ(putPart(relay, started, 2, {path, 0, 100}).status, 404);
    EXPECT_EQ(relayMessage([&] {
                  uploader.completeMultipart(session, started.key, started.uploadId, {{1, first.etag}});
              }),
              QStringLiteral("Relay upload completion failed. (404)"));
    EXPECT_TRUE(QDir(relay.storage() + QStringLiteral("/parts")).isEmpty());
}

TEST_F(RelayUploaderTest, WrongTokenIsRefusedWithTheAuthorisationMessage) {
    const QString path = writeFile(folder, QStringLiteral("a.mp4"), patterned(10));
    const auto started = uploader.initMultipart(session, QStringLiteral("a.mp4"), QStringLiteral("video/mp4"));
    // A token of the same length as the relay's but not equal to it, so the refusal comes from the
    // mismatch and not from the token's shape.
    const RelayUploader intruder{relay.base(),
                                 QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdee")};
    const QString refused = QStringLiteral("Relay authorisation failed \u2014 check relay configuration. (401)");

    EXPECT_EQ(
        relayMessage([&] { intruder.initMultipart(session, QStringLiteral("b.mp4"), QStringLiteral("video/mp4")); }),
        refused);
    // Direct part PUTs are checked for the bearer token as well.
    EXPECT_EQ(putPart(relay, started, 1, {path, 0, 10}, "not-the-token").status, 401);
    EXPECT_EQ(relayMessage([&] {
                  intruder.completeMultipart(session, started.key, started.uploadId, {{1, "x"}});
              }),
              refused);
    // The upload is untouched by the refused calls.
    EXPECT_EQ(putPart(relay, started, 1, {path, 0, 10}).status, 200);
}

TEST_F(RelayUploaderTest, PartLargerThanThePartSizeIsRefused) {
    // The file is partBytes+1 = 1001 bytes, so a slice of exactly 1000 bytes and one of 1001 bytes
    // can both be taken from it.
    const std::int64_t partBytes = smallParts().partBytes;
    const QString path = writeFile(folder, QStringLiteral("a.bin"), patterned(static_cast<int>(partBytes) + 1));
    const auto started = uploader.initMultipart(session, QStringLiteral("a.mp4"), QStringLiteral("video/mp4"));

    // A part of exactly partBytes is accepted; one byte more (part 2 below) is refused with 413.
    EXPECT_EQ(putPart(relay, started, 1, {path, 0, partBytes}).status, 200);
    const PartAnswer tooLarge = putPart(relay, started, 2, {path, 0, partBytes + 1});
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(RelayUploader::errorMessage(static_cast<int>(tooLarge.status), QStringLiteral("upload")),
              QStringLiteral("File is too large for the relay. (413)"));
}

// Rows fix errorMessage's mapping: 401, 413 and 429 have fixed sentences regardless of step; 500
// through 599 give a server-error sentence naming the step; anything else, including 404, 200, 600
// and -1, falls back to "Relay <step> failed." with the status appended.
TEST(RelayUploaderMessages, FollowTheStatusTable) {
    const struct {
        int status;
        const char* step;
        QString message;
    } rows[] = {
        {401, "upload start", QStringLiteral("Relay authorisation failed \u2014 check relay configuration. (401)")},
        {413, "upload", QStringLiteral("File is too large for the relay. (413)")},
        {429, "upload completion", QStringLiteral("Too many requests \u2014 wait a moment and try again. (429)")},
        {500, "upload start", QStringLiteral("Relay server error during upload start. (500)")},
        {502, "upload", QStringLiteral("Relay server error during upload. (502)")},
        {599, "upload completion", QStringLiteral("Relay server error during upload completion. (599)")},
        {404, "upload completion", QStringLiteral("Relay upload completion failed. (404)")},
        {600, "upload", QStringLiteral("Relay upload failed. (600)")},
        {200, "upload completion", QStringLiteral("Relay upload completion failed. (200)")},
        {-1, "upload start", QStringLiteral("Relay upload start failed. (-1)")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RelayUploader::errorMessage(row.status, QString::fromLatin1(row.step)), row.message) << row.status;
    }
}

// Each row scripts one reply for a POST path and expects the named call to throw a RelayError with
// that sentence. Error statuses map as in the table above. A 200 whose body lacks an uploadId,
// holds it as a number, is malformed, or is an array rather than an object is reported as a failed
// step with status 200.
TEST(RelayUploaderAnswers, UnusableAnswersFailWithTheStepMessage) {
    FakeServer fake;
    const RelayUploader uploader{QString::fromLatin1(fake.base()), QStringLiteral("secret-token")};
    const RelayUploader::Session session;
    const auto start = [&] { uploader.initMultipart(session, QStringLiteral("a.mp4"), QStringLiteral("video/mp4")); };
    const auto complete = [&] {
        uploader.completeMultipart(session, QStringLiteral("k"), QStringLiteral("u"), {{1, "e"}});
    };
    const struct {
        const char* path;
        FakeReply reply;
        std::function<void()> call;
        QString message;
    } rows[] = {
        {"/upload/init", FakeReply::error(401), start,
         QStringLiteral("Relay authorisation failed \u2014 check relay configuration. (401)")},
        {"/upload/init", FakeReply::error(429), start,
         QStringLiteral("Too many requests \u2014 wait a moment and try again. (429)")},
        {"/upload/init", FakeReply::json(R"({"key":"k"})"), start, QStringLiteral("Relay upload start failed. (200)")},
        {"/upload/init", FakeReply::json(R"({"key":"k","uploadId":7})"), start,
         QStringLiteral("Relay upload start failed. (200)")},
        {"/upload/complete", FakeReply::error(503), complete,
         QStringLiteral("Relay server error during upload completion. (503)")},
        {"/upload/complete", FakeReply::error(404), complete, QStringLiteral("Relay upload completion failed. (404)")},
        {"/upload/complete", FakeReply::error(413), complete, QStringLiteral("File is too large for the relay. (413)")},
        {"/upload/complete", FakeReply::malformedJson(), complete,
         QStringLiteral("Relay upload completion failed. (200)")},
        {"/upload/complete", FakeReply::json(R"(["url","key"])"), complete,
         QStringLiteral("Relay upload completion failed. (200)")},
    };
    for (const auto& row : rows) {
        // The fake's reply for the path is replaced before each row, so each row sees only its own
        // scripted answer.
        fake.reply("POST", row.path, row.reply);
        try {
            row.call();
            // Reached only if the call returned normally.
            ADD_FAILURE() << "no failure for " << row.message.toStdString();
        } catch (const RelayError& error) {
            EXPECT_EQ(error.message(), row.message);
            // The relay's own sentence reaches the user, not the platform fallback.
            EXPECT_EQ(sanitisedUploadError(error, UploadFallback::facebook), row.message);
        }
    }
}

// Checks the wire format: the bearer token and JSON content type on both POSTs, the init body with
// the filename sent as given (space included), and the completion body listing each part number
// with its etag. Extra reply fields such as "extra" are ignored.
TEST(RelayUploaderAnswers, RequestsCarryTheTokenAndCompactJson) {
    FakeServer fake;
    fake.reply("POST", "/upload/init", FakeReply::json(R"({"key":"k1","uploadId":"u1","extra":true})"));
    fake.reply("POST", "/upload/complete", FakeReply::json(R"({"url":"https://relay/file/k1","key":"k1"})"));
    // A trailing slash on the base must not produce a doubled slash; the first request's path is
    // still exactly /upload/init.
    const RelayUploader uploader{QString::fromLatin1(fake.base()) + QStringLiteral("/"),
                                 QStringLiteral("secret-token")};
    const RelayUploader::Session session;

    EXPECT_EQ(uploader.initMultipart(session, QStringLiteral("my clip.mov"), QStringLiteral("video/mp4")),
              (RelayUploader::Started{QStringLiteral("k1"), QStringLiteral("u1")}));
    EXPECT_EQ(uploader.completeMultipart(session, QStringLiteral("k1"), QStringLiteral("u1"), {{1, "e1"}, {2, "e2"}}),
              (RelayUploader::Completed{QStringLiteral("https://relay/file/k1"), QStringLiteral("k1")}));

    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Authorization"), "Bearer secret-token");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
    }
    EXPECT_EQ(requests[0].path, "/upload/init");
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object(),
              (QJsonObject{{"filename", "my clip.mov"}, {"contentType", "video/mp4"}}));
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests[1].body)).object(),
              (QJsonObject{{"key", "k1"},
                           {"uploadId", "u1"},
                           {"parts", QJsonArray{QJsonObject{{"part", 1}, {"etag", "e1"}},
                                                QJsonObject{{"part", 2}, {"etag", "e2"}}}}}));
    // The JSON body is sent in compact form, with no line breaks.
    EXPECT_FALSE(requests[0].body.find('\n') != std::string::npos);
}

TEST(RelayUploaderAnswers, TimeOutWhileStartingIsTheNetworkError) {
    FakeServer fake;
    // The fake stalls its reply, so only the session's 200 ms request timeout can end the call.
    fake.fault("POST", "/upload/init", vellomar::testing::Fault::stall());
    const RelayUploader uploader{QString::fromLatin1(fake.base()), QStringLiteral("secret-token")};
    RelayUploader::Session session;
    session.requestTimeout = 200ms;
    try {
        uploader.initMultipart(session, QStringLiteral("a.mp4"), QStringLiteral("video/mp4"));
        ADD_FAILURE() << "no time-out";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::timedOut);
    }
}

// Clean-up calls must not throw: not on 500 replies, not with the session already cancelled, and
// not when nothing listens. The stop requested before any call still lets the abort request go
// out, as the count of one shows.
TEST(RelayUploaderCleanUps, NeverFailAndTheAbortRunsAfterACancel) {
    FakeServer fake;
    fake.reply("POST", "/upload/abort", FakeReply::error(500));
    fake.reply("DELETE", "/file/k", FakeReply::error(500));
    const RelayUploader uploader{QString::fromLatin1(fake.base()), QStringLiteral("secret-token")};
    std::stop_source cancelled;
    cancelled.request_stop();
    RelayUploader::Session session;
    session.stopToken = cancelled.get_token();

    uploader.abortMultipart(session, QStringLiteral("k"), QStringLiteral("u"));
    uploader.deleteFile(QStringLiteral("k"));
    EXPECT_EQ(fake.requests("POST", "/upload/abort").size(), 1u);

    const RelayUploader unreachable{QStringLiteral("http://127.0.0.1:%1").arg(vellomar::testing::unusedLoopbackPort()),
                                    QStringLiteral("secret-token")};
    unreachable.abortMultipart({}, QStringLiteral("k"), QStringLiteral("u"));
    unreachable.deleteFile(QStringLiteral("k"));
}

// The key is percent-encoded as one path segment. '/', '?', '#' and the dots of ".." are escaped,
// so a key cannot climb out of /file/, add a query or fragment, or be collapsed by path
// normalisation. The DELETE has no body and no Content-Type but still carries the bearer token.
TEST(RelayUploaderCleanUps, DeletionSendsOneBareDeleteWithTheKeyAsOneSegment) {
    FakeServer fake;
    const RelayUploader uploader{QString::fromLatin1(fake.base()), QStringLiteral("secret-token")};
    const struct {
        const char* key;
        const char* target;
    } rows[] = {
        {"abc.mp4", "/file/abc.mp4"}, {"../x", "/file/..%2Fx"}, {"a/b", "/file/a%2Fb"},
        {"?", "/file/%3F"},           {"#", "/file/%23"},       {"..", "/file/%2E%2E"},
    };
    for (const auto& row : rows) {
        // Requests are cleared per row so `requests` holds only this row's DELETE.
        fake.clearRequests();
        uploader.deleteFile(QString::fromLatin1(row.key));
        const auto requests = fake.requests();
        ASSERT_EQ(requests.size(), 1u) << row.key;
        EXPECT_EQ(requests[0].method, "DELETE");
        EXPECT_EQ(requests[0].target, row.target);
        EXPECT_EQ(requests[0].bodySize, 0u);
        EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret-token");
    }
}

// Usable bases are https with no path beyond an optional trailing slash, or plain http to
// 127.0.0.1. Plain http to another host, an extra path, a missing scheme, an empty string, and
// embedded user info are all rejected.
TEST(RelayUploaderAddress, CarriesTheTokenOnlyToHttpsOrALocalTestHost) {
    const struct {
        const char* base;
        bool usable;
    } rows[] = {
        {"https://relay.example.com", true},
        {"https://relay.example.com/", true},
        {"http://127.0.0.1:8787", true},
        {"http://relay.example.com", false},
        {"https://relay.example.com/x", false},
        {"relay.example.com", false},
        {"", false},
        {"https://user@relay.example.com", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ((RelayUploader{QString::fromLatin1(row.base), QStringLiteral("t")}.hasUsableBaseURL()), row.usable)
            << row.base;
    }
    const RelayUploader plain{QStringLiteral("http://relay.example.com"), QStringLiteral("t")};
    // With an unusable base, initMultipart fails with this RelayError message.
    EXPECT_EQ(relayMessage([&] { plain.initMultipart({}, QStringLiteral("a.mp4"), QStringLiteral("video/mp4")); }),
              QStringLiteral("Invalid relay URL"));
}
