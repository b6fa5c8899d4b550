/*
 * Puts the relay under concurrent load to check that slow disk work, slow part bodies, heavy
 * downloads and shutdown do not block other requests or break budgets. Upload begins an upload
 * over HTTP and builds part paths and the completion JSON; partsUnderWay opens one raw connection
 * per part that has sent its headers and holds back its body, keeping those parts in progress for
 * as long as a test needs. The tests set RelayConfig for thread count, a slow sync function, part
 * memory and fast-reader seats, and read the server's counters to see what it did.
 */
#include "fakes/eventually.h"
#include "raw_client.h"
#include "relay_token_headers.h"
#include "running_relay.h"

#include <httplib.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace vellomar;
using vellomar::testing::bearer;
using vellomar::testing::withToken;
using namespace std::chrono_literals;
using vellomar::testing::eventually;
using vellomar::testing::RawClient;
using vellomar::testing::RunningRelay;
using vellomar::testing::statusOf;

namespace {

// A body that is not a JSON object gives an empty object.
QJsonObject jsonOf(const std::string& body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

std::string field(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().toStdString();
}

struct Upload {
    std::string key;
    std::string uploadId;

    // The init result is dereferenced, so the relay must answer.
    explicit Upload(int port) {
        httplib::Client client("127.0.0.1", port);
        const QJsonObject started =
            jsonOf(client
                       .Post("/upload/init", withToken, R"({"filename":"a.mp4","contentType":"video/mp4"})",
                             "application/json")
                       ->body);
        key = field(started, "key");
        uploadId = field(started, "uploadId");
    }
    std::string part(int number) const {
        return "/upload/part?key=" + key + "&uploadId=" + uploadId + "&part=" + std::to_string(number);
    }
    // etags[i] is part i + 1, so {"a", "b"} lists part 1 with "a" and part 2 with "b"; compact
    // JSON keeps the body on one line.
    std::string completion(const std::vector<std::string>& etags) const {
        QJsonArray parts;
        for (std::size_t i = 0; i < etags.size(); ++i) {
            parts.append(QJsonObject{{"part", static_cast<int>(i + 1)}, {"etag", QString::fromStdString(etags[i])}});
        }
        return QJsonDocument(QJsonObject{{"key", QString::fromStdString(key)},
                                         {"uploadId", QString::fromStdString(uploadId)},
                                         {"parts", parts}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    }
};

// `count` connections, each having sent the headers of its own part (1, 2, …) of `upload`, its body to follow.
std::vector<std::unique_ptr<RawClient>> partsUnderWay(int port, const Upload& upload, int count, int partBytes) {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<RawClient>(port));
        // EXPECT rather than ASSERT, because an ASSERT cannot stop a function that returns a
        // value.
        EXPECT_TRUE(clients.back()->send("PUT " + upload.part(i + 1) + " HTTP/1.1\r\n" + bearer +
                                         "Content-Length: " + std::to_string(partBytes) + "\r\n\r\n"));
    }
    return clients;
}

}  // namespace

// Each completion's sync sleeps 500 ms; the poll, sent while a sync is under way, must still
// answer within 100 ms on the relay's only thread.
TEST(RelayUnderLoad, AnswersAPollAtOnceWhileCompletionsWaitOnTheDisk) {
    std::atomic<int> syncing{0};
    RelayConfig config;
    // One thread serves every connection: a completion that waited on it would hold up the poll.
    config.threads = 1;
    config.syncFile = [&](int) {
        ++syncing;
        std::this_thread::sleep_for(500ms);
        return 0;
    };
    RunningRelay relay(config);
    const int port = relay.server().port();

    std::vector<std::thread> completions;
    std::atomic<int> completed{0};
    for (int i = 0; i < 2; ++i) {
        const Upload upload(port);
        httplib::Client client("127.0.0.1", port);
        const auto part = client.Put(upload.part(1), withToken, "abcd", "application/octet-stream");
        ASSERT_EQ(part->status, 200);
        // upload and the etag are copied into the thread, since the loop's upload and part end
        // with the iteration while the thread still runs.
        completions.emplace_back([&, upload, etag = field(jsonOf(part->body), "etag")] {
            httplib::Client completer("127.0.0.1", port);
            const auto result =
                completer.Post("/upload/complete", withToken, upload.completion({etag}), "application/json");
            if (result && result->status == 200) ++completed;
        });
    }
    // The poll is timed only once a sync has begun, so it runs while a completion waits on the
    // disk.
    ASSERT_TRUE(eventually([&] { return syncing.load() >= 1; }, 10s));

    httplib::Client poller("127.0.0.1", port);
    const auto started = std::chrono::steady_clock::now();
    const auto poll = poller.Get("/fb/poll?state=s", withToken);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->status, 200);
    EXPECT_LT(took, 100ms);
    // At least one completion must still be unfinished, or the poll was not timed against a
    // waiting completion.
    EXPECT_LT(completed.load(), 2) << "the completions ended before the poll was timed";
    for (auto& completion : completions) completion.join();
    EXPECT_EQ(completed.load(), 2);
}

// Twenty parts of 64 KiB sent in 16 pieces of 4 KiB, with only 4096 bytes of part memory: 18 are
// taken, 2 get 503 at once, a sign-in and a poll are answered midway, and part memory never peaks
// above its budget.
TEST(RelayUnderLoad, SlowPartsStayWithinTheMemoryBudgetAndLeaveRoomForSignIns) {
    constexpr int connections = 20;
    constexpr int partBytes = 64 * 1024;
    constexpr int pieces = 16;
    RelayConfig config;
    config.maxConnections = connections;  // nine tenths, 18, for uploads
    config.partBytes = partBytes;
    config.partReadBytes = 4096;
    config.partMemoryBytes = 4096;  // one read at a time: the others wait for it
    RunningRelay relay(config);
    const int port = relay.server().port();
    const Upload upload(port);

    std::vector<std::unique_ptr<RawClient>> clients = partsUnderWay(port, upload, connections, partBytes);
    // The uploads past their share are turned away at once.
    std::vector<int> turnedAway;
    // A 1 ms read checks each connection without waiting; a connection that got 503 is closed and
    // its part number kept for later.
    ASSERT_TRUE(eventually(
        [&] {
            for (int i = 0; i < connections; ++i) {
                if (clients[i] && statusOf(clients[i]->readUntil("\r\n\r\n", 1ms)) == 503) {
                    turnedAway.push_back(i + 1);
                    clients[i].reset();
                }
            }
            return turnedAway.size() == 2;
        },
        10s));

    // Piece index i is 4096 bytes of the letter 'a' + i; 16 pieces make exactly one 64 KiB part.
    const auto piece = [&](int index) { return std::string(partBytes / pieces, static_cast<char>('a' + index)); };
    std::string callback;
    std::string poll;
    for (int index = 0; index < pieces; ++index) {
        for (auto& client : clients) {
            if (client) {
                ASSERT_TRUE(client->send(piece(index)));
            }
        }
        // Halfway through, at piece 8, with every upload seat taken.
        if (index == pieces / 2) {
            // A stranger's sign-in and the app's poll, while every upload seat is taken.
            RawClient browser(port);
            browser.send("GET /fb/callback?code=c&state=s HTTP/1.1\r\nConnection: close\r\n\r\n");
            callback = browser.readUntilClosed(5s);
            RawClient app(port);
            app.send("GET /fb/poll?state=s HTTP/1.1\r\n" + bearer + "Connection: close\r\n\r\n");
            poll = app.readUntilClosed(5s);
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(statusOf(callback), 200) << callback;
    EXPECT_NE(callback.find("Signed in"), std::string::npos);
    // The callback's code for state s reaches the poll for the same state.
    EXPECT_NE(poll.find(R"({"code":"c"})"), std::string::npos) << poll;

    std::vector<std::string> etags(connections);
    for (int i = 0; i < connections; ++i) {
        if (!clients[i]) continue;
        const std::string answer = clients[i]->readUntil("}", 10s);
        ASSERT_EQ(statusOf(answer), 200) << answer;
        // The JSON body begins after the blank line that ends the headers.
        etags[i] = field(jsonOf(answer.substr(answer.find("\r\n\r\n") + 4)), "etag");
    }
    EXPECT_LE(relay.server().partMemory().peak(), config.partMemoryBytes);

    // The parts turned away go through once the others are done.
    httplib::Client client("127.0.0.1", port);
    std::string whole;
    for (int index = 0; index < pieces; ++index) whole += piece(index);
    // The turned-away parts go through in one request each, now that the slow ones are done;
    // etags[number - 1] fills the gaps so completion lists all 20 parts.
    for (const int number : turnedAway) {
        const auto again = client.Put(upload.part(number), withToken, whole, "application/octet-stream");
        ASSERT_EQ(again->status, 200);
        etags[number - 1] = field(jsonOf(again->body), "etag");
    }
    ASSERT_EQ(client.Post("/upload/complete", withToken, upload.completion(etags), "application/json")->status, 200);
    const auto file = client.Get("/file/" + upload.key);
    std::string expected;
    // Every part carries the same 64 KiB, so the file is 20 copies of it.
    for (int i = 0; i < connections; ++i) expected += whole;
    EXPECT_TRUE(file->body == expected);
}

// One fast-reader seat, taken by whoever has read 64 KiB at 1 byte per second or more. The seat is
// held during the download and must be given back when the answer ends, even on a kept-alive
// connection, and again after a second request on it.
TEST(RelayUnderLoad, AFastReadersSeatIsGivenBackWhenItsAnswerEndsOnAKeptAliveConnection) {
    RelayConfig config;
    config.maxFastReaders = 1;
    config.fastReaderBytes = 64 * 1024;
    config.fastReaderBytesPerSecond = 1;  // whoever took 64 KiB qualifies
    config.fastSendBufferBytes = 512 * 1024;
    RunningRelay relay(config);
    const std::string key = "0123456789abcdef0123456789abcdef.mp4";
    {
        QFile file(relay.storage() + QStringLiteral("/files/") + QString::fromStdString(key));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 2 << 20 is 2 MiB, with a marker at the end so the reader knows it has the whole file.
        ASSERT_TRUE(file.write(QByteArray(2 << 20, 'x') + "THE-END!"));
    }
    const std::string get = "GET /file/" + key + " HTTP/1.1\r\nHost: relay\r\n\r\n";

    // The 16 KiB receive buffer is set before connecting, so the download proceeds at a steady
    // pace rather than stalling.
    RawClient reader(relay.server().port(), 16 * 1024);
    reader.send(get);
    // It holds the seat while its answer is under way...
    ASSERT_TRUE(eventually([&] { return relay.server().fastReaders() == 1; }, 10s));
    ASSERT_NE(reader.readUntil("THE-END!").find("THE-END!"), std::string::npos);
    // ...and gives it back at its end, though the connection stays open for the next request.
    EXPECT_TRUE(eventually([&] { return relay.server().fastReaders() == 0; }, 10s));
    ASSERT_TRUE(reader.send(get));
    EXPECT_NE(reader.readUntil("THE-END!").find("THE-END!"), std::string::npos);
    // Both answers came over one connection that the relay did not close.
    EXPECT_FALSE(reader.closedByServer());
    EXPECT_TRUE(eventually([&] { return relay.server().fastReaders() == 0; }, 10s));
}

// Parts still waiting in line for part memory when the relay stops and goes: their
// sockets and timers are freed while the event loop they belong to still lives
// (the address sanitizer stops the program otherwise).
TEST(RelayUnderLoad, StoppingWhilePartsWaitForMemoryFreesThemBeforeTheirLoop) {
    // Sixteen 1 MiB parts with 4096 bytes of part memory keep most parts waiting; five rounds
    // repeat the stop at different moments.
    constexpr int connections = 16;
    constexpr int partBytes = 1 << 20;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        RelayConfig config;
        config.maxConnections = 4 * connections;
        config.partBytes = partBytes;
        config.partReadBytes = 4096;
        config.partMemoryBytes = 4096;  // one read at a time, on four threads: the others queue
        auto relay = std::make_unique<RunningRelay>(config);
        const int port = relay->server().port();
        const Upload upload(port);

        const std::vector<std::unique_ptr<RawClient>> clients = partsUnderWay(port, upload, connections, partBytes);
        std::atomic<bool> feeding{true};
        // Keeps all connections busy until the relay is gone; a failed send marks its connection
        // closed and it is skipped from then on.
        std::thread feeder([&] {
            const std::string piece(16 * 1024, 'p');
            std::vector<bool> open(connections, true);
            while (feeding) {
                for (int i = 0; i < connections; ++i) {
                    if (open[i]) open[i] = clients[i]->send(piece);
                }
            }
        });
        // Part memory has been used, so parts are being read and others wait in line when the
        // relay stops.
        EXPECT_TRUE(eventually([&] { return relay->server().partMemory().peak() > 0; }, 10s));
        // The relay is destroyed while the feeder still sends, so waiting parts are freed during
        // shutdown; the clients outlive it.
        relay.reset();
        feeding = false;
        feeder.join();
    }
}
