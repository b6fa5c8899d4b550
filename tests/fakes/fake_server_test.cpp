/*
 * Exercises FakeServer through the project's HttpClient. It checks the recorded method, path, raw
 * target, decoded query, headers and body size, per-route handlers and reply sequences, and how
 * each fault kind looks to the client.
 */
#include "fakes/fake_server.h"
#include "platform/http/http_client.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace std::chrono_literals;
using vellomar::testing::FakeReply;
using vellomar::testing::FakeServer;
using vellomar::testing::Fault;

namespace {

// Every request carries X-Probe so header recording can be checked. idle is the client's idle
// timeout, 5 s unless a test shortens it.
HttpResponse send(const QByteArray& method, const QByteArray& url, QByteArray body = {},
                  std::chrono::milliseconds idle = 5s) {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = HttpBody(std::move(body));
    request.idleTimeout = idle;
    request.header("X-Probe", "yes");
    return HttpClient().send(request);
}

// Returns the kind of NetworkError the call throws; a call that returns normally fails the test
// and yields other.
NetworkError::Kind failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const NetworkError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the request succeeded";
    return NetworkError::Kind::other;
}

}  // namespace

TEST(FakeServer, RecordsEveryRequestAndAnswersPerRoute) {
    FakeServer fake;
    fake.on("POST", "/v1/items", [](const vellomar::testing::RecordedRequest& request) {
        return FakeReply::json("{\"size\":" + std::to_string(request.bodySize) + "}", 201);
    });

    // The target keeps the raw %2B while queryValue decodes it to "a+b". "flag" has no value but
    // still counts as present.
    const HttpResponse created = send("POST", fake.url("/v1/items?name=a%2Bb&flag"), "hello");
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.body, "{\"size\":5}");
    EXPECT_EQ(send("GET", fake.url("/elsewhere")).status, 404);

    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/items");
    EXPECT_EQ(requests[0].target, "/v1/items?name=a%2Bb&flag");
    EXPECT_EQ(requests[0].queryValue("name"), "a+b");
    EXPECT_TRUE(requests[0].hasQuery("flag"));
    // The lower-case lookup finds the X-Probe header the client sent.
    EXPECT_EQ(requests[0].header("x-probe"), "yes");
    EXPECT_EQ(requests[0].bodySize, 5u);
    EXPECT_EQ(requests[1].path, "/elsewhere");
    EXPECT_EQ(fake.requests("GET", "/elsewhere").size(), 1u);
}

TEST(FakeServer, RepliesInSequenceThenRepeatsTheLast) {
    FakeServer fake;
    // Four requests against three replies: 503, the malformed reply's 200, the {} reply's 200,
    // then the last one repeated.
    fake.replySequence("GET", "/status", {FakeReply::error(503), FakeReply::malformedJson(), FakeReply::json("{}")});
    const long statuses[] = {503, 200, 200, 200};
    for (const long status : statuses) {
        EXPECT_EQ(send("GET", fake.url("/status")).status, status);
    }
    // Confirms that the malformed body really fails to parse.
    EXPECT_TRUE(QJsonDocument::fromJson(FakeReply::malformedJson().body.c_str()).isNull());
}

TEST(FakeServer, DropsStallsAndCutsOnDemand) {
    FakeServer fake;
    fake.reply("PUT", "/upload", FakeReply::json("{}"));
    fake.reply("GET", "/long", FakeReply::json(std::string(1000, 'x')));

    // 4 << 20 is 4 MiB, far past the 64 KiB limit, so the reset lands mid-upload, and only once.
    fake.fault("PUT", "/upload", Fault::dropRequestAfter(64 * 1024, 1));
    EXPECT_EQ(failureOf([&] { send("PUT", fake.url("/upload"), QByteArray(4 << 20, 'a')); }),
              NetworkError::Kind::connectionLost);
    const auto dropped = fake.requests("PUT", "/upload");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_GE(dropped[0].bodySize, 64u * 1024u);
    EXPECT_LT(dropped[0].bodySize, 4u << 20);
    // The fault was for one request only.
    EXPECT_EQ(send("PUT", fake.url("/upload"), "again").status, 200);

    fake.fault("GET", "/long", Fault::dropResponseAfter(10));
    EXPECT_EQ(failureOf([&] { send("GET", fake.url("/long")); }), NetworkError::Kind::connectionLost);

    fake.fault("GET", "/long", Fault::stall());
    // The 200 ms idle timeout ends long before the stall, so the client reports timedOut.
    EXPECT_EQ(failureOf([&] { send("GET", fake.url("/long"), {}, 200ms); }), NetworkError::Kind::timedOut);
    // Clearing first keeps the next GET from stalling; the release then frees the earlier held
    // request.
    fake.clearFault("GET", "/long");
    fake.releaseStalls();
    EXPECT_EQ(send("GET", fake.url("/long")).status, 200);
}
