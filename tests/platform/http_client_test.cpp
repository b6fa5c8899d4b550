/*
 * Exercises the HTTP client against in-process httplib servers. It covers the round trip of
 * status, headers and body, bodies built from bytes and file ranges, a per-client upload buffer,
 * and streaming of a large sparse file. It also maps dropped, stalled, cancelled, refused and
 * unresolvable transfers to NetworkError kinds, and follows redirects. Each test fills an
 * HttpRequest and calls send, which blocks and either returns an HttpResponse or throws
 * NetworkError. Progress and cancellation reach the test through the request's callback and stop
 * token.
 */
#include "platform/http/http_client.h"

#include "fakes/dropping_server.h"
#include "fakes/local_server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

using namespace vellomar;
using namespace std::chrono_literals;
using vellomar::testing::LocalServer;

namespace {

// ru_maxrss is the process's peak resident size, counted in KiB on Linux. It only grows, so a
// difference shows how far a send raised the peak.
long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

TEST(HttpClient, RoundTripsStatusHeadersAndBody) {
    LocalServer local;
    local.server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 201;
        response.set_header("X-Seen-Header", request.get_header_value("X-Custom"));
        response.set_header("X-Method", request.method);
        response.set_content(request.body, "application/octet-stream");
    });

    HttpRequest request;
    request.method = "POST";
    request.url = local.url("/echo");
    request.header("X-Custom", "hello");
    // The explicit length of 7 keeps the embedded NUL and "def", so the body must not be cut at a
    // zero byte.
    request.body = HttpBody(QByteArray("abc\0def", 7));
    const HttpResponse response = HttpClient().send(request);

    EXPECT_EQ(response.status, 201);
    // The lookup uses a different letter case than the server set, so header names must match
    // case-insensitively.
    EXPECT_EQ(response.header("x-seen-header"), "hello");
    EXPECT_EQ(response.header("X-METHOD"), "POST");
    EXPECT_EQ(response.body, QByteArray("abc\0def", 7));
}

TEST(HttpClient, SendsMixedBytesAndFileRangesInOrderWithProgress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.bin"));
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << "0123456789";
    }
    LocalServer local;
    local.server.Put("/put", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "text/plain");
    });

    HttpRequest request;
    request.method = "PUT";
    request.url = local.url("/put");
    // FileRange is path, offset, length: offset 2 and length 5 of "0123456789" give "23456".
    // Together with the two one-byte pieces the total is 7 bytes, sent in the order appended.
    request.body.append(QByteArray("<")).append(FileRange{path, 2, 5}).append(QByteArray(">"));
    std::int64_t lastSent = 0;
    std::int64_t lastTotal = 0;
    request.onUploadProgress = [&](std::int64_t sent, std::int64_t total) {
        lastSent = sent;
        lastTotal = total;
    };
    const HttpResponse response = HttpClient().send(request);
    EXPECT_EQ(response.body, "<23456>");
    // The last progress call reports every byte sent, equal to the total.
    EXPECT_EQ(lastSent, 7);
    EXPECT_EQ(lastTotal, 7);
}

TEST(HttpClient, TheUploadBufferIsAnOptionOfOneClientOnly) {
    LocalServer local;
    local.server.Put("/put", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::to_string(request.body.size()), "text/plain");
    });
    // The largest piece of body read at once.
    const auto largestRead = [&](const HttpClient& client) {
        HttpRequest request;
        request.method = "PUT";
        request.url = local.url("/put");
        request.body = HttpBody(QByteArray(1024 * 1024, 'b'));
        std::int64_t previous = 0;
        std::int64_t largest = 0;
        request.onUploadProgress = [&](std::int64_t sent, std::int64_t) {
            largest = std::max(largest, sent - previous);
            previous = sent;
        };
        // The server answers with the byte count it received: 1024*1024 = 1048576.
        EXPECT_EQ(client.send(request).body, "1048576");
        return largest;
    };

    // withUploadBufferBytes yields a client with a 64 KiB buffer. The default client used next
    // must still read larger pieces, up to defaultUploadBufferBytes.
    const HttpClient small = HttpClient().withUploadBufferBytes(64 * 1024);
    EXPECT_LE(largestRead(small), 64 * 1024);
    const std::int64_t byDefault = largestRead(HttpClient());
    EXPECT_GT(byDefault, 64 * 1024) << "another client keeps its own buffer";
    EXPECT_LE(byDefault, HttpClient::defaultUploadBufferBytes);
}

TEST(HttpClient, StreamsAMultiGigabyteSparseFileWithoutHoldingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    // 3 GiB is 3221225472 bytes, more than a 32-bit signed or unsigned count can hold.
    const std::int64_t size = 3LL * 1024 * 1024 * 1024;
    { std::ofstream out(path.toStdString(), std::ios::binary); }
    // Extending the empty file with truncate writes no data, so the file is sparse and reads back
    // as zeros.
    ASSERT_EQ(::truncate(path.toLocal8Bit().constData(), size), 0);

    LocalServer local;
    std::atomic<std::int64_t> received{0};
    // A handler that takes a ContentReader receives the body in pieces. Here it only adds up their
    // lengths and keeps none of the data.
    local.server.Put("/big",
                     [&](const httplib::Request&, httplib::Response& response, const httplib::ContentReader& reader) {
                         reader([&](const char*, size_t length) {
                             received += static_cast<std::int64_t>(length);
                             return true;
                         });
                         response.set_content("ok", "text/plain");
                     });

    const long before = peakResidentKiB();
    HttpRequest request;
    request.method = "PUT";
    request.url = local.url("/big");
    request.body = HttpBody::fromFile(FileRange{path, 0, size});
    const HttpResponse response = HttpClient().send(request);

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(received.load(), size);
    // The body never sits in memory: the peak grows by far less than the file.
    EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

TEST(HttpClient, ConnectionDroppedMidBodyIsConnectionLost) {
    vellomar::testing::DroppingServer local(64 * 1024);

    HttpRequest request;
    request.method = "PUT";
    request.url = local.url("/drop");
    // An 8 MiB body keeps the upload running, so the drop must be reported as connectionLost.
    request.body = HttpBody(QByteArray(8 * 1024 * 1024, 'x'));
    try {
        HttpClient().send(request);
        FAIL() << "expected a network error";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::connectionLost) << error.description().toStdString();
    }
}

TEST(HttpClient, StalledServerHitsTheIdleTimeout) {
    LocalServer local;
    std::atomic<bool> release{false};
    local.server.Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
        // The handler stalls for up to 100 × 20 ms = 2 s, or until release is set.
        for (int i = 0; i < 100 && !release; ++i) {
            std::this_thread::sleep_for(20ms);
        }
        response.set_content("late", "text/plain");
    });

    HttpRequest request;
    request.url = local.url("/stall");
    // The idle timeout of 300 ms is far below the 2 s stall. The check against 1500 ms shows the
    // client gave up on its own.
    request.idleTimeout = 300ms;
    const auto started = std::chrono::steady_clock::now();
    try {
        HttpClient().send(request);
        FAIL() << "expected a time-out";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::timedOut);
    }
    // Lets the stalled handler return at once, so the server can shut down.
    release = true;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
}

TEST(HttpClient, CancellationMidTransferEndsWithinASecond) {
    LocalServer local;
    std::atomic<bool> release{false};
    local.server.Put("/slow", [&](const httplib::Request&, httplib::Response&, const httplib::ContentReader& reader) {
        reader([&](const char*, size_t) {
            std::this_thread::sleep_for(10ms);  // a slow reader keeps the upload running
            // Each piece takes 10 ms to read. Returning false once release is set stops the read
            // loop.
            return !release.load();
        });
    });

    std::stop_source stop;
    HttpRequest request;
    request.method = "PUT";
    request.url = local.url("/slow");
    // 256 MiB cannot be sent before the stop arrives.
    request.body = HttpBody(QByteArray(256 * 1024 * 1024, 'x'));
    request.stopToken = stop.get_token();
    std::atomic<bool> started{false};
    request.onUploadProgress = [&](std::int64_t sent, std::int64_t) {
        // started is set only past 1 MiB, so the stop comes mid-transfer rather than before the
        // connection exists.
        if (sent > 1024 * 1024) started = true;
    };

    std::chrono::steady_clock::time_point stopAt;
    std::thread canceller([&] {
        while (!started) std::this_thread::sleep_for(5ms);
        // The stop time is taken just before request_stop; the check at the end measures from here
        // to the throw.
        stopAt = std::chrono::steady_clock::now();
        stop.request_stop();
    });
    try {
        HttpClient().send(request);
        FAIL() << "expected cancellation";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::cancelled);
    }
    const auto ended = std::chrono::steady_clock::now();
    canceller.join();
    // Set after join, so the slow handler ends and the server can stop.
    release = true;
    EXPECT_LT(ended - stopAt, 1s);
}

TEST(HttpClient, MapsTransportFailuresToKinds) {
    // A port nothing listens on: the connection is refused.
    const int freePort = vellomar::testing::unusedLoopbackPort();
    HttpRequest refused;
    refused.url = "http://127.0.0.1:" + QByteArray::number(freePort) + "/";
    try {
        HttpClient().send(refused);
        FAIL();
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::cannotConnect);
    }

    HttpRequest unknownHost;
    // The .invalid top-level domain never resolves, so name lookup must fail.
    unknownHost.url = "http://unknown-host.invalid/";
    try {
        HttpClient().send(unknownHost);
        FAIL();
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::cannotFindHost);
    }

    std::stop_source stopped;
    stopped.request_stop();
    HttpRequest alreadyCancelled;
    alreadyCancelled.url = "http://127.0.0.1:1/";
    // The token is already stopped before send, so cancelled must come back without depending on
    // anything at port 1.
    alreadyCancelled.stopToken = stopped.get_token();
    try {
        HttpClient().send(alreadyCancelled);
        FAIL();
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::cancelled);
    }
}

TEST(HttpClient, FollowsARedirectWithinPlainHttp) {
    LocalServer local;
    local.server.Get("/old",
                     [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/new", 302); });
    local.server.Get("/new", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("moved", "text/plain");
    });
    HttpRequest request;
    request.url = local.url("/old");
    const HttpResponse response = HttpClient().send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "moved");
}
