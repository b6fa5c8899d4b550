/*
 * Checks that an HttpClient keeps a pool of open connections. Sequential requests to one server
 * share one connection, copies of a client share its pool, and a separately built client has its
 * own. A connection the server closed is replaced. A request lost on a reused connection fails and
 * is not resent. After a cancellation or time-out the connection is not used again.
 * KeepAliveServer counts connections and requests and follows a script of Actions, one for each
 * request. The last test sends from several threads to an httplib server and counts distinct
 * client ports.
 */
#include "platform/http/http_client.h"

#include "fakes/keep_alive_server.h"
#include "fakes/local_server.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

using namespace vellomar;
using namespace std::chrono_literals;
using Action = vellomar::testing::KeepAliveServer::Action;
using vellomar::testing::KeepAliveServer;

namespace {

HttpRequest get(const QByteArray& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest put(const QByteArray& url, qsizetype bytes) {
    HttpRequest request;
    request.method = "PUT";
    request.url = url;
    request.body = HttpBody(QByteArray(bytes, 'x'));
    return request;
}

// Returns the kind of the thrown NetworkError. If send returns normally, it records a non-fatal
// failure and returns other, so the caller's comparison fails too.
NetworkError::Kind failureOf(const HttpClient& client, const HttpRequest& request) {
    try {
        client.send(request);
    } catch (const NetworkError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "expected a network error";
    return NetworkError::Kind::other;
}

}  // namespace

TEST(HttpConnectionReuse, RequestsToOneServerShareOneConnection) {
    KeepAliveServer server;
    const HttpClient client;
    EXPECT_EQ(client.send(get(server.url("/a"))).body, "ok");
    // A 3 MiB PUT between two small requests must not keep the next request off the same
    // connection.
    EXPECT_EQ(client.send(put(server.url("/b"), 3 * 1024 * 1024)).status, 200);
    HttpRequest post = put(server.url("/c"), 10);
    post.method = "POST";
    EXPECT_EQ(client.send(post).status, 200);

    EXPECT_EQ(server.requests(), 3);
    EXPECT_EQ(server.connections(), 1);
}

// The program hands copies of one client to every part that sends: they must
// share its connections, while a client made apart keeps its own.
TEST(HttpConnectionReuse, CopiesOfAClientShareItsConnectionsAndOtherClientsDoNot) {
    KeepAliveServer server;
    // Held in an optional so the original can be destroyed midway while the copy lives on.
    std::optional<HttpClient> client(std::in_place);
    const HttpClient copy = *client;
    EXPECT_EQ(client->send(get(server.url("/a"))).status, 200);
    EXPECT_EQ(copy.send(get(server.url("/b"))).status, 200);
    EXPECT_EQ(server.connections(), 1);

    // A separately built client opens its own connection, which makes two.
    EXPECT_EQ(HttpClient().send(get(server.url("/c"))).status, 200);
    EXPECT_EQ(server.connections(), 2);

    // The pool lives while any copy does.
    client.reset();
    EXPECT_EQ(copy.send(get(server.url("/d"))).status, 200);
    // Still two, so the surviving copy reused the pool's open connection.
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.requests(), 4);
}

TEST(HttpConnectionReuse, OpensANewConnectionAfterTheServerClosedTheOldOne) {
    // The script answers the first request and then closes, and answers the second normally.
    KeepAliveServer server({Action::answerThenClose, Action::answer});
    const HttpClient client;
    EXPECT_EQ(client.send(get(server.url("/a"))).status, 200);
    // Waits up to 5 s for the server to reach the given counts, so the close has happened before
    // the second send.
    ASSERT_TRUE(server.waitUntil(1, 1, 5s));

    EXPECT_EQ(client.send(get(server.url("/b"))).body, "ok");
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.requests(), 2);
}

// A reused connection that closes without an answer may have delivered the
// request: it is not sent again behind the caller's back.
TEST(HttpConnectionReuse, ARequestLostOnAReusedConnectionIsNotSentAgain) {
    // The empty URL is replaced at the next step. The loop runs once for a GET and once for a 1
    // MiB PUT, and neither may be retried.
    for (const HttpRequest& second : {get(QByteArray()), put(QByteArray(), 1024 * 1024)}) {
        SCOPED_TRACE(second.method.toStdString());
        KeepAliveServer server({Action::answer, Action::closeWithoutAnswer});
        const HttpClient client;
        ASSERT_EQ(client.send(get(server.url("/first"))).status, 200);

        HttpRequest request = second;
        request.url = server.url("/second");
        EXPECT_EQ(failureOf(client, request), NetworkError::Kind::connectionLost);
        // Two requests means the lost second request was sent exactly once.
        EXPECT_EQ(server.requests(), 2);
    }
}

TEST(HttpConnectionReuse, CancellationAndTimeOutsEndARequestOnAReusedConnection) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "timed out");
        // The script answers, holds the second request without answering, and answers the third.
        KeepAliveServer server({Action::answer, Action::hold, Action::answer});
        const HttpClient client;
        ASSERT_EQ(client.send(get(server.url("/first"))).status, 200);

        std::stop_source stop;
        HttpRequest held = get(server.url("/held"));
        held.stopToken = stop.get_token();
        // With cancel set, the 60 s timeout leaves the stop as the only way out. Otherwise the 200
        // ms idle timeout ends the request.
        held.idleTimeout = cancel ? 60s : 200ms;
        // Only when cancelling: it waits for the server's counts before stopping. jthread joins at
        // the end of the iteration.
        std::jthread canceller([&] {
            if (cancel && server.waitUntil(2, 0, 5s)) stop.request_stop();
        });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(failureOf(client, held), cancel ? NetworkError::Kind::cancelled : NetworkError::Kind::timedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
        // Still one connection, so the held request went over the reused connection.
        EXPECT_EQ(server.connections(), 1);

        // The abandoned connection is not reused; the next request gets its answer on a new one.
        EXPECT_EQ(client.send(get(server.url("/after"))).body, "ok");
        EXPECT_EQ(server.connections(), 2);
    }
}

TEST(HttpConnectionReuse, ThreadsSendingAtOnceEachReuseAConnection) {
    vellomar::testing::LocalServer local;
    // Raises the server's per-connection request limit, so it does not close connections during
    // the 40 requests.
    local.server.set_keep_alive_max_count(1000);
    std::mutex mutex;
    std::set<int> clientPorts;
    local.server.Get("/ping", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            clientPorts.insert(request.remote_port);
        }
        response.set_content("pong", "text/plain");
    });

    constexpr int threads = 4;
    const HttpClient client;
    std::atomic<int> answered{0};
    {
        // The jthreads join when the block ends, before the counts are read.
        std::vector<std::jthread> senders;
        for (int i = 0; i < threads; ++i) {
            senders.emplace_back([&] {
                for (int round = 0; round < 10; ++round) {
                    if (client.send(get(local.url("/ping"))).body == "pong") ++answered;
                }
            });
        }
    }
    EXPECT_EQ(answered.load(), threads * 10);
    // Each distinct remote port is a separate client-side connection. At most one per thread shows
    // the connections were reused.
    EXPECT_LE(clientPorts.size(), static_cast<std::size_t>(threads));
}
