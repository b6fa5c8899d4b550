/*
 * Checks the limits the relay keeps on connections, requests and uploads, from outside over real
 * sockets. RawClient sends bytes no HTTP library would produce, such as folded headers,
 * conflicting lengths or half a request, and reads until the relay closes; httplib sends the
 * well-formed requests around them. Tests cover refusing and closing on bad framing, closing idle
 * or slow connections, pipelined answers, the token check before 100 Continue, which connections
 * go first when the relay is full, the cap on open uploads, log lines and a callback flood.
 * impatient() shortens the deadlines so closes come within a fraction of a second.
 */
#include "fakes/eventually.h"
#include "raw_client.h"
#include "relay_token_headers.h"
#include "running_relay.h"

#include <httplib.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace vellomar;
using vellomar::testing::bearer;
using vellomar::testing::withToken;
using namespace std::chrono_literals;
using vellomar::testing::RawClient;
using vellomar::testing::RunningRelay;
using vellomar::testing::statusOf;

namespace {

// The ids of one upload begun with begin(); part() builds the PUT path for a part of it.
struct Upload {
    std::string key;
    std::string uploadId;
    std::string part(int number) const {
        return "/upload/part?key=" + key + "&uploadId=" + uploadId + "&part=" + std::to_string(number);
    }
};

// The init result is dereferenced, so the relay must answer.
Upload begin(int port) {
    httplib::Client client("127.0.0.1", port);
    const auto result =
        client.Post("/upload/init", withToken, R"({"filename":"a.mp4","contentType":"video/mp4"})", "application/json");
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    return {answer.value(QStringLiteral("key")).toString().toStdString(),
            answer.value(QStringLiteral("uploadId")).toString().toStdString()};
}

// Descriptors of this process open on files in the folder.
int descriptorsUnder(const QString& folder) {
    // canonicalFilePath resolves links, as the targets in /proc/self/fd are resolved; the trailing
    // slash keeps a folder such as "parts2" from matching "parts".
    const std::string prefix = QFileInfo(folder).canonicalFilePath().toStdString() + '/';
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        // read_symlink fails for a descriptor closed between listing and reading; such entries are
        // not counted.
        count += !error && target.string().starts_with(prefix);
    }
    return count;
}

// Short deadlines and a pace no slow client keeps.
RelayConfig impatient() {
    // Deadlines of a few hundred milliseconds keep the idle, slow-header, slow-body and timeout
    // cases well inside the 3 s and 5 s limits the tests allow.
    RelayConfig config;
    config.idleTimeout = 300ms;
    config.headerTimeout = 200ms;
    config.paceSlack = 300ms;
    config.minBytesPerSecond = 1'000'000;
    return config;
}

}  // namespace

// Each row goes on its own connection; the relay must answer with the row's status, close the
// connection and send nothing more.
TEST(RelayLimits, RefusesEncodedBodiesHeaderFloodsAndAmbiguousFramingAndCloses) {
    RunningRelay relay;
    std::string manyLines;
    // 100 header lines trip the line limit and a 9000-byte header the byte limit, for a 431 either
    // way.
    for (int i = 0; i < 100; ++i) manyLines += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    const std::string init = "POST /upload/init HTTP/1.1\r\nHost: relay\r\n";
    const struct {
        const char* name;
        std::string request;
        int status;
    } rows[] = {
        {"gzip body with the token", init + bearer + "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd", 415},
        {"gzip body anywhere", "PUT /x HTTP/1.1\r\nContent-Encoding: deflate\r\nContent-Length: 4\r\n\r\nabcd", 415},
        {"header lines", "GET /fb/poll HTTP/1.1\r\n" + manyLines + "\r\n", 431},
        {"header bytes", "GET /fb/poll HTTP/1.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", 431},
        {"length and chunked", init + bearer + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked and length", init + bearer + "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n0\r\n\r\n", 400},
        {"empty length", init + bearer + "Content-Length: \r\n\r\n", 400},
        {"length list", init + bearer + "Content-Length: 2, 2\r\n\r\n{}", 400},
        {"two lengths", init + bearer + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"signed length", init + bearer + "Content-Length: +2\r\n\r\n{}", 400},
        {"other coding", init + bearer + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked twice", init + bearer + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
        {"bad chunk size", init + bearer + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n", 400},
        {"two tokens", "GET /fb/poll?state=s HTTP/1.1\r\n" + bearer + bearer + "\r\n", 400},
        // A header continued on the next line (obs-fold), which other parsers read differently.
        {"folded token",
         std::string("GET /fb/poll?state=s HTTP/1.1\r\nAuthorization: Bearer\r\n ") + RunningRelay::token + "\r\n\r\n",
         400},
        {"folded length", init + bearer + "Content-Length:\r\n 2\r\n\r\n{}", 400},
        {"folded coding", init + bearer + "Transfer-Encoding:\r\n\tchunked\r\n\r\n0\r\n\r\n", 400},
        {"folded other header", "GET /fb/callback?code=c&state=s HTTP/1.1\r\nX-Any: a\r\n b\r\n\r\n", 400},
        {"folded blank", "GET /fb/callback?code=c&state=s HTTP/1.1\r\nX-Any: a\r\n \r\n\r\n", 400},
        {"no request line", "HELLO\r\n\r\n", 400},
        // The bytes behind a refused request are never taken for a second one.
        {"smuggled",
         "GET /fb/callback HTTP/1.1\r\nContent-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n"
         "0\r\n\r\nGET /ig/callback?code=c&state=s HTTP/1.1\r\n\r\n",
         400},
    };
    for (const auto& row : rows) {
        // A fresh connection per row, so a row's leftover bytes cannot reach the next one.
        RawClient client(relay.server().port());
        ASSERT_TRUE(client.send(row.request)) << row.name;
        const std::string answer = client.readUntilClosed();
        EXPECT_EQ(statusOf(answer), row.status) << row.name << ": " << answer;
        EXPECT_TRUE(client.closedByServer()) << row.name;
        // The search starts at offset 1 so the first status line is skipped; any later "HTTP/1.1"
        // means bytes after the refused request were answered, as the smuggled row would show.
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << row.name << " got a second answer";
    }
    // After every refusal the relay still serves a well-formed request.
    httplib::Client client("127.0.0.1", relay.server().port());
    EXPECT_EQ(client.Get("/fb/poll?state=s", withToken)->status, 200);
}

TEST(RelayLimits, ClosesConnectionsThatAreIdleOrTooSlow) {
    RunningRelay relay(impatient());
    const int port = relay.server().port();
    // The relay must close the connection without sending a byte, and within 3 s although the read
    // would wait 5.
    const auto closesSoon = [](RawClient& client) {
        const auto started = std::chrono::steady_clock::now();
        const std::string answer = client.readUntilClosed(5s);
        return client.closedByServer() && answer.empty() && std::chrono::steady_clock::now() - started < 3s;
    };

    // Connects and sends nothing.
    RawClient idle(port);
    EXPECT_TRUE(closesSoon(idle));
    RawClient slowHeaders(port);
    // The headers never end: the blank line is missing.
    slowHeaders.send("GET /fb/poll?state=s HTTP/1.1\r\nHost: relay\r\n");
    EXPECT_TRUE(closesSoon(slowHeaders));

    const Upload upload = begin(port);
    RawClient slowBody(port);
    // Only 10 of the 1000 promised body bytes arrive.
    slowBody.send("PUT " + upload.part(1) + " HTTP/1.1\r\n" + bearer + "Content-Length: 1000\r\n\r\n0123456789");
    EXPECT_TRUE(closesSoon(slowBody));
    httplib::Client client("127.0.0.1", port);
    const std::string complete =
        R"({"key":")" + upload.key + R"(","uploadId":")" + upload.uploadId + R"(","parts":[{"part":1,"etag":"x"}]})";
    // The part cut off by the close was never stored, so completing the upload with it is refused.
    EXPECT_EQ(client.Post("/upload/complete", withToken, complete, "application/json")->status, 400);

    // A public file that the client asks for and never reads.
    const QString stored = relay.storage() + QStringLiteral("/files/0123456789abcdef0123456789abcdef.mp4");
    {
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 64 << 20 is 64 MiB, far more than the client's 4096-byte receive buffer and the socket
        // buffers can hold, so the relay's sending stalls.
        ASSERT_TRUE(file.resize(64 << 20));
    }
    RawClient slowReader(port);
    slowReader.shrinkReceiveBuffer();
    slowReader.send("GET /file/0123456789abcdef0123456789abcdef.mp4 HTTP/1.1\r\nHost: relay\r\n\r\n");
    // The reader never reads; the relay must still close it, leaving no connection open within 5
    // s.
    EXPECT_TRUE(vellomar::testing::eventually([&] { return relay.server().openConnections() == 0; }, 5s));
}

TEST(RelayLimits, AnswersPipelinedRequestsInOrder) {
    RunningRelay relay;
    const std::string body = R"({"filename":"a.mp4","contentType":"video/mp4"})";
    RawClient client(relay.server().port());
    // Four requests in one send; the last asks for Connection: close, so the relay answers all
    // four and then closes.
    client.send("GET /fb/poll?state=s HTTP/1.1\r\n" + bearer +
                "\r\n"
                "POST /upload/init HTTP/1.1\r\n" +
                bearer + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body +
                "GET /file/missing HTTP/1.1\r\n\r\n"
                "GET /ig/callback?code=c&state=s HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::string answers = client.readUntilClosed();
    std::size_t at = 0;
    // Each search starts one past the last match, so the strings must appear in this order: poll,
    // init, missing file, callback.
    for (const char* expected :
         {"HTTP/1.1 200", "pending", "HTTP/1.1 200", "uploadId", "HTTP/1.1 404", "HTTP/1.1 200", "Signed in"}) {
        const std::size_t found = answers.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << " in " << answers;
        at = found + 1;
    }
    EXPECT_TRUE(client.closedByServer());
}

// With Expect: 100-continue and no token, the relay answers 401 without the interim 100; with the
// token it sends 100 Continue, takes the 4-byte body and answers 200.
TEST(RelayLimits, AsksForTheBodyOnlyAfterTheTokenCheck) {
    RunningRelay relay;
    const Upload upload = begin(relay.server().port());
    const std::string head = "PUT " + upload.part(1) + " HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n";

    RawClient stranger(relay.server().port());
    stranger.send(head + "\r\n");
    const std::string refused = stranger.readUntilClosed();
    EXPECT_EQ(statusOf(refused), 401) << refused;
    EXPECT_EQ(refused.find("100 Continue"), std::string::npos);

    RawClient owner(relay.server().port());
    owner.send(head + bearer + "\r\n");
    // "\r\n\r\n" ends the interim 100 answer, so the read stops before the final one could arrive.
    EXPECT_EQ(statusOf(owner.readUntil("\r\n\r\n")), 100);
    owner.send("abcd");
    // The final answer's JSON body ends with "}".
    EXPECT_EQ(statusOf(owner.readUntil("}")), 200);
}

// Three seats: the app's idle keep-alive connection with a served token request, a stranger
// partway through its headers and a stranger that sent nothing. Each newcomer past three costs one
// stranger a seat, the one that sent nothing first, then the one reading headers, and the app's
// connection is served afterwards.
TEST(RelayLimits, WhenFullClosesStrangersIdleConnectionsFirstAndTheAppsLast) {
    RelayConfig config;
    config.maxConnections = 3;
    RunningRelay relay(config);
    const int port = relay.server().port();
    const std::string poll = "GET /fb/poll?state=s HTTP/1.1\r\n" + bearer + "\r\n";
    // The app's keep-alive connection, the oldest, idle after a request with the token.
    RawClient app(port);
    app.send(poll);
    ASSERT_EQ(statusOf(app.readUntil("}")), 200);
    RawClient sendingHeaders(port);
    sendingHeaders.send("GET /fb/poll?state=s HTTP/1.1\r\n");
    RawClient idle(port);
    // All three connections have to be counted before the fourth arrives, or the relay could not
    // yet be full.
    ASSERT_TRUE(vellomar::testing::eventually([&] { return relay.server().openConnections() == 3; }));
    // The relay has read what came: the stranger's headers have begun.
    ASSERT_TRUE(vellomar::testing::eventually(
        [&] { return relay.server().connectionsAt(ConnectionStage::readingHeaders) == 1; }));

    // The fourth connection must close the stranger that sent nothing.
    RawClient newcomer(port);
    idle.readUntilClosed(2s);
    EXPECT_TRUE(idle.closedByServer());
    // Now two connections are reading headers: sendingHeaders and the newcomer.
    newcomer.send("GET /fb/poll?state=s HTTP/1.1\r\n");
    ASSERT_TRUE(vellomar::testing::eventually(
        [&] { return relay.server().connectionsAt(ConnectionStage::readingHeaders) == 2; }));
    // Another arrival, with no idle stranger left, closes sendingHeaders, which has been reading
    // headers longer than the newcomer.
    RawClient second(port);
    sendingHeaders.readUntilClosed(2s);
    EXPECT_TRUE(sendingHeaders.closedByServer());
    // The app's connection outlived both strangers.
    ASSERT_TRUE(app.send(poll));
    EXPECT_EQ(statusOf(app.readUntil("}")), 200);
    EXPECT_LE(relay.server().openConnections(), 3u);
}

// Two open uploads at most; the sweep runs every 10 ms on a clock that hoursAhead moves forward
// without waiting.
TEST(RelayLimits, CapsOpenUploadsWhichHoldNoDescriptorBetweenParts) {
    std::atomic<int> hoursAhead{0};
    RelayConfig config;
    config.maxOpenUploads = 2;
    config.sweepInterval = 10ms;
    RunningRelay relay(config, [&] { return RelayStorage::Clock::now() + std::chrono::hours(hoursAhead.load()); });
    const int port = relay.server().port();
    httplib::Client client("127.0.0.1", port);
    const auto init = [&] {
        return client.Post("/upload/init", withToken, R"({"filename":"a.mp4","contentType":"video/mp4"})",
                           "application/json");
    };
    const auto post = [&](const char* path, const Upload& upload, const std::string& rest) {
        const std::string body = R"({"key":")" + upload.key + R"(","uploadId":")" + upload.uploadId + "\"" + rest + "}";
        return client.Post(path, withToken, body, "application/json")->status;
    };

    const Upload first = begin(port);
    const Upload second = begin(port);
    const auto part = client.Put(first.part(1), withToken, "abcd", "application/octet-stream");
    ASSERT_EQ(part->status, 200);
    ASSERT_EQ(client.Put(second.part(1), withToken, "abcd", "application/octet-stream")->status, 200);
    // Both uploads have a finished part, yet no descriptor under parts is held between requests.
    EXPECT_EQ(descriptorsUnder(relay.storage() + QStringLiteral("/parts")), 0);

    const auto full = init();
    // The third upload is refused with 503 and a Retry-After of 60.
    EXPECT_EQ(full->status, 503);
    EXPECT_EQ(full->get_header_value("Retry-After"), "60");
    const std::string etag = QJsonDocument::fromJson(QByteArray::fromStdString(part->body))
                                 .object()
                                 .value(QStringLiteral("etag"))
                                 .toString()
                                 .toStdString();
    // Completing the first upload frees one seat: the next init succeeds, the one after is
    // refused.
    ASSERT_EQ(post("/upload/complete", first, R"(,"parts":[{"part":1,"etag":")" + etag + "\"}]"), 200);
    EXPECT_EQ(init()->status, 200);
    EXPECT_EQ(init()->status, 503);
    // Aborting frees a seat the same way.
    ASSERT_EQ(post("/upload/abort", second, ""), 200);
    EXPECT_EQ(init()->status, 200);
    EXPECT_EQ(init()->status, 503);
    // Both quiet uploads expire at the next sweep.
    hoursAhead = 2;
    // Two hours ahead puts both open uploads past expiry; the sweep runs on its own interval,
    // hence the wait.
    EXPECT_TRUE(vellomar::testing::eventually([&] { return init()->status == 200; }));
}

TEST(RelayLimits, LogsRequestPathsWithTheirHiddenCharactersEscaped) {
    std::mutex mutex;
    std::vector<std::string> lines;
    RunningRelay relay;
    // The logger is called from the relay's threads, so lines are kept under the mutex.
    relay.server().setLogger([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    RawClient client(relay.server().port());
    // A right-to-left override, a C1 control in UTF-8, a backslash; the query is never logged.
    client.send(
        "GET /file/a\xe2\x80\xae"
        "b\xc2\x85"
        "c\\d?code=secret HTTP/1.1\r\nConnection: close\r\n\r\n");
    client.readUntilClosed();
    std::lock_guard lock(mutex);
    // The bytes of U+202E and U+0085 appear as \x with two lowercase hex digits, the backslash is
    // doubled, the query is dropped and the status follows the path.
    EXPECT_EQ(lines, std::vector<std::string>{"GET /file/a\\xe2\\x80\\xaeb\\xc2\\x85c\\\\d 404"});
}

// Only 8 unclaimed codes are kept, yet 200 forged callbacks sent around the real one must not push
// out the code for the state the app polls.
TEST(RelayLimits, ACallbackFloodDoesNotLockOutAPolledSignIn) {
    RelayConfig config;
    config.maxUnclaimedCodes = 8;
    RunningRelay relay(config);
    httplib::Client client("127.0.0.1", relay.server().port());
    const auto poll = [&] {
        return QJsonDocument::fromJson(QByteArray::fromStdString(client.Get("/fb/poll?state=real", withToken)->body))
            .object();
    };
    // Before any callback the poll answers pending.
    EXPECT_EQ(poll(), (QJsonObject{{"pending", true}}));
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(client.Get("/fb/callback?code=forged&state=flood-" + std::to_string(i))->status, 200);
    }
    ASSERT_EQ(client.Get("/fb/callback?code=real-code&state=real")->status, 200);
    for (int i = 100; i < 200; ++i) {
        ASSERT_EQ(client.Get("/fb/callback?code=forged&state=flood-" + std::to_string(i))->status, 200);
    }
    EXPECT_EQ(poll(), (QJsonObject{{"code", "real-code"}}));
}

// Each row ends a request without an answer. When the relay gives up the line ends in "timeout";
// when the client hangs up first it ends in "dropped"; "- -" stands where no request line was
// read; a connection that sent no byte logs nothing.
TEST(RelayLimits, LogsARequestThatEndsUnansweredAsTimedOutOrDropped) {
    std::mutex mutex;
    std::vector<std::string> lines;
    RunningRelay relay(impatient());
    relay.server().setLogger([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    const int port = relay.server().port();
    const Upload upload = begin(port);
    // Promises 1000 body bytes; the rows send 10.
    const std::string part = "PUT " + upload.part(1) + " HTTP/1.1\r\n" + bearer + "Content-Length: 1000\r\n\r\n";
    const struct {
        const char* name;
        std::string request;
        bool hangUp;
        const char* line;  // nullptr: none at all
    } rows[] = {
        {"headers never end",
         "GET /file/a\xe2\x80\xae"
         "b?code=secret HTTP/1.1\r\nHost: relay\r\n",
         false, "GET /file/a\\xe2\\x80\\xaeb timeout"},
        {"half a request line", "GET /fb/po", true, "- - dropped"},
        {"body too slow", part + "0123456789", false, "PUT /upload/part timeout"},
        {"gone in the body", part + "0123456789", true, "PUT /upload/part dropped"},
        {"never sent a byte", "", false, nullptr},
        {"hung up idle", "", true, nullptr},
    };
    for (const auto& row : rows) {
        {
            std::lock_guard lock(mutex);
            lines.clear();
        }
        {
            RawClient client(port);
            if (!row.request.empty()) client.send(row.request);
            // hangUp rows close the socket themselves after 20 ms, when the block ends; the others
            // wait for the relay to close.
            if (!row.hangUp) client.readUntilClosed(5s);
            else std::this_thread::sleep_for(20ms);
        }
        // Waiting until no connection is open gives the relay time to log before the lines are
        // compared.
        ASSERT_TRUE(vellomar::testing::eventually([&] { return relay.server().openConnections() == 0; }, 5s))
            << row.name;
        std::lock_guard lock(mutex);
        EXPECT_EQ(lines, row.line ? std::vector<std::string>{row.line} : std::vector<std::string>{}) << row.name;
    }
}
