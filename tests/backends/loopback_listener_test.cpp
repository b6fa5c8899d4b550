/*
 * Exercises the loopback OAuth listener in three ways: the static parser for the request line's
 * code, the reply builder, and real TCP connections from a blocking test Browser. Each live test
 * builds a listener and starts the browser side on another thread with std::async. It then calls
 * waitForCallback on the test thread, which blocks until a callback, a failure, the deadline or a
 * cancel. A browser's reply is read until the listener closes the connection. Failures are caught
 * by failureOf and compared by their description text.
 */
#include "core/errors/linkedin_error.h"
#include "core/errors/youtube_error.h"
#include "backends/loopback/loopback_listener.h"
#include "platform/file_descriptor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

using namespace vellomar;
using namespace std::chrono_literals;

namespace {

// The state each live callback carries; waitForCallback is given the same value, so a request with
// any other state is a stray.
const QByteArray state = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
const QByteArray goodCallback = "GET /callback?code=abc&state=" + state + " HTTP/1.1\r\nHost: localhost:8745\r\n\r\n";
// The full reply every rejected request gets; Content-Length 27 is the length of "Authorization
// code missing.".
const QByteArray badRequestReply =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 27\r\n"
    "Connection: close\r\n\r\nAuthorization code missing.";

// The LinkedIn listener on a port the system picks: the fixed port may be taken
// by another program on a test machine.
LoopbackConfig linkedInOnAnyPort() {
    LoopbackConfig config = LoopbackConfig::linkedIn();
    // Port 0 asks the system for a free port, and the listener reports the bound one through
    // port().
    config.port = 0;
    return config;
}

// A browser connection to the listener.
class Browser {
public:
    // Connects at construction and records a refusal in connected() instead of failing, which
    // tests use to check that the listener no longer accepts connections.
    explicit Browser(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // A 10 second receive limit makes reply() return instead of hanging if the listener never
        // closes the connection.
        const timeval limit{10, 0};
        ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL stops a send to an already closed connection from raising SIGPIPE; the result
    // is ignored, so a failed send shows up as a wrong reply.
    void send(const QByteArray& bytes) { ::send(socket_.get(), bytes.constData(), bytes.size(), MSG_NOSIGNAL); }
    // Everything the listener sends until it closes the connection.
    QByteArray reply() {
        QByteArray all;
        char buffer[4096];
        ssize_t got = 0;
        // recv returns 0 on an orderly close and -1 on an error or the receive timeout; either
        // ends the loop with whatever has arrived so far.
        while ((got = ::recv(socket_.get(), buffer, sizeof buffer, 0)) > 0) {
            all.append(buffer, got);
        }
        return all;
    }

    // One request on a fresh connection, which closes when the browser goes out of scope after the
    // reply.
    static QByteArray request(std::uint16_t port, const QByteArray& bytes) {
        Browser browser(port);
        browser.send(bytes);
        return browser.reply();
    }

private:
    const FileDescriptor socket_;
    bool connected_ = false;
};

// Returns the description of an Error thrown by call, an empty string if that error has none, or
// "(no failure)" if nothing is thrown; other exception types propagate to gtest.
template <typename Error>
QString failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.errorDescription().value_or(QString());
    }
    return QStringLiteral("(no failure)");
}

}  // namespace

// Only the request target counts: headers, body and text after the version are ignored, percent
// escapes are decoded, the first code wins, and names are case sensitive. A bare "code" or a bad
// escape gives no value, while "code=" gives an empty string.
TEST(LoopbackListener, ExtractsTheFirstCodeOfTheRequestLine) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"GET /callback?code=abc&state=xyz HTTP/1.1\r\nHost: localhost\r\n\r\n", QStringLiteral("abc")},
        {"GET /?state=1&code=a%2Fb&scope=x HTTP/1.1", QStringLiteral("a/b")},
        {"GET /callback?error=access_denied HTTP/1.1", std::nullopt},
        {"GET /favicon.ico HTTP/1.1", std::nullopt},
        {"GET /callback?code HTTP/1.1", std::nullopt},
        {"GET /callback?code= HTTP/1.1", QString()},
        {"GET /cb?code=1&code=2 HTTP/1.1", QStringLiteral("1")},
        {"GET /cb?code=abc", QStringLiteral("abc")},
        {"GET /cb?Code=abc HTTP/1.1", std::nullopt},
        {"GET /cb?code=a%zz HTTP/1.1", std::nullopt},
        {"GET / HTTP/1.1?code=x", std::nullopt},
        {"GET /cb HTTP/1.1\r\nReferer: /cb?code=abc\r\n\r\n", std::nullopt},
        {"GET /cb HTTP/1.1\r\n\r\ncode=abc", std::nullopt},
        {"GET /cb? HTTP/1.1", std::nullopt},
    };
    for (const auto& [request, code] : cases) {
        EXPECT_EQ(LoopbackListener::extractCode(QString::fromUtf8(request)), code) << request;
    }
}

// The platform presets, plus the exact reply bytes; the LinkedIn page is compared byte for byte,
// including its UTF-8 encoded dash.
TEST(LoopbackListener, PlatformValuesAndReplies) {
    const LoopbackConfig linkedIn = LoopbackConfig::linkedIn();
    EXPECT_EQ(linkedIn.port, 8745);
    EXPECT_EQ(linkedIn.callbackPath, QStringLiteral("/callback"));
    EXPECT_EQ(linkedIn.waitLimit, 300s);
    const LoopbackConfig youTube = LoopbackConfig::youTube();
    // The YouTube preset uses port 0, so the system picks its port, and its callback path is the
    // root.
    EXPECT_EQ(youTube.port, 0);
    EXPECT_EQ(youTube.callbackPath, QStringLiteral("/"));

    EXPECT_EQ(LoopbackListener::httpReply("HTTP/1.1 200 OK", linkedIn.successPage()),
              QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 159\r\n"
                         "Connection: close\r\n\r\n"
                         "<html><body style='font-family:system-ui;padding:40px'><h1>&#x2705; LinkedIn connected!</h1>"
                         "<p>Return to Vellomar \xE2\x80\x94 you can close this tab.</p></body></html>"));
    EXPECT_EQ(youTube.successPage().size(), 158);
    EXPECT_TRUE(youTube.successPage().contains("<h1>&#x2705; YouTube connected!</h1>"));
    EXPECT_EQ(LoopbackListener::httpReply("HTTP/1.1 400 Bad Request", "Authorization code missing."), badRequestReply);
}

// For both presets the decoded code is returned and the browser gets the success page. A later
// connection is refused, so the listener serves one callback and stops listening.
TEST(LoopbackListener, TheGoodCallbackGetsThePageAndItsCode) {
    const LoopbackConfig configs[] = {linkedInOnAnyPort(), LoopbackConfig::youTube()};
    for (const LoopbackConfig& config : configs) {
        SCOPED_TRACE(rawValue(config.platform).toStdString());
        LoopbackListener listener(config);
        ASSERT_NE(listener.port(), 0);
        const QByteArray path = config.callbackPath.toUtf8();
        const QByteArray callback = "GET " + path + "?state=" + state +
                                    "&code=4%2F0Ab&scope=x HTTP/1.1\r\nHost: localhost\r\nAccept: text/html\r\n\r\n";
        // The browser runs on another thread because waitForCallback blocks this one; reply.get()
        // is called before the listener goes out of scope.
        auto reply = std::async(std::launch::async, [&] { return Browser::request(listener.port(), callback); });
        // %2F decodes to "/", so the code "4%2F0Ab" comes back as "4/0Ab".
        EXPECT_EQ(listener.waitForCallback(QString::fromLatin1(state), {}), QStringLiteral("4/0Ab"));
        EXPECT_EQ(reply.get(), LoopbackListener::httpReply("HTTP/1.1 200 OK", config.successPage()));
        EXPECT_FALSE(Browser(listener.port()).connected()) << "one sign-in, one callback";
    }
}

// Each stray gets the 400 reply and the wait continues, so the good callback sent afterwards still
// ends it with "abc".
TEST(LoopbackListener, AnythingButTheCallbackGets400AndTheWaitGoesOn) {
    const std::pair<const char*, QByteArray> strays[] = {
        {"favicon", "GET /favicon.ico HTTP/1.1\r\nHost: localhost\r\n\r\n"},
        {"wrong state", "GET /callback?code=evil&state=3F2504E0-4F89-11D3-9A0C-0305E82C3302 HTTP/1.1\r\n\r\n"},
        {"no state", "GET /callback?code=evil HTTP/1.1\r\n\r\n"},
        {"empty state", "GET /callback?code=evil&state= HTTP/1.1\r\n\r\n"},
        {"other path", "GET /other?code=evil&state=" + state + " HTTP/1.1\r\n\r\n"},
        {"not a GET", "POST /callback?code=evil&state=" + state + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"no version", "GET /callback?code=evil&state=" + state + "\r\n\r\n"},
        {"not UTF-8", "GET /callback?code=evil&state=" + state + " HTTP/1.1\r\nX: \xFF\r\n\r\n"},
        // Exactly the 8 KiB read, so no unread bytes turn the close into a reset.
        {"no blank line in 8 KiB",
         ("GET /callback?code=evil&state=" + state + " HTTP/1.1\r\nX: ").leftJustified(8192, 'a')},
    };
    for (const auto& [name, stray] : strays) {
        SCOPED_TRACE(name);
        LoopbackListener listener(linkedInOnAnyPort());
        // The stray and the good callback run one after the other on the same thread: the callback
        // is sent only once the stray's reply has arrived, so the listener must answer the stray
        // without ending the wait.
        auto replies = std::async(std::launch::async, [&] {
            QByteArray first = Browser::request(listener.port(), stray);
            return std::pair(first, Browser::request(listener.port(), goodCallback));
        });
        EXPECT_EQ(listener.waitForCallback(QString::fromLatin1(state), {}), QStringLiteral("abc"));
        const auto [first, second] = replies.get();
        EXPECT_EQ(first, badRequestReply);
        EXPECT_TRUE(second.startsWith("HTTP/1.1 200 OK\r\n"));
    }
}

// With the right state, a callback without a usable code still ends the wait. An error or a bare
// "code" throws LinkedInError and the browser gets 400, while "code=" returns an empty string with
// a 200, following extractCode's split between empty and absent.
TEST(LoopbackListener, TheRightCallbackWithoutCodeEndsTheSignIn) {
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"GET /callback?error=access_denied&state=" + state + " HTTP/1.1\r\n\r\n", std::nullopt},
        {"GET /callback?code&state=" + state + " HTTP/1.1\r\n\r\n", std::nullopt},
        {"GET /callback?code=&state=" + state + " HTTP/1.1\r\n\r\n", QString()},
    };
    for (const auto& [request, code] : cases) {
        SCOPED_TRACE(request.toStdString());
        LoopbackListener listener(linkedInOnAnyPort());
        auto reply = std::async(std::launch::async, [&] { return Browser::request(listener.port(), request); });
        if (code) {
            EXPECT_EQ(listener.waitForCallback(QString::fromLatin1(state), {}), *code);
            EXPECT_TRUE(reply.get().startsWith("HTTP/1.1 200 OK\r\n"));
        } else {
            EXPECT_EQ(failureOf<LinkedInError>([&] { listener.waitForCallback(QString::fromLatin1(state), {}); }),
                      QStringLiteral("OAuth callback did not contain an authorisation code."));
            EXPECT_EQ(reply.get(), badRequestReply);
        }
    }
}

TEST(LoopbackListener, SilentConnectionsNeitherEndNorHoldUpTheSignIn) {
    // One that times out gets the 400 reply.
    {
        LoopbackConfig config = linkedInOnAnyPort();
        // A 50 ms per-connection limit lets the silent connection time out quickly.
        config.connectionLimit = 50ms;
        LoopbackListener listener(config);
        auto replies = std::async(std::launch::async, [&] {
            Browser silent(listener.port());
            { const Browser dropped(listener.port()); }  // a pre-connect closed at once
            // Blocks until the listener gives up on the silent connection after connectionLimit
            // and sends it the 400 reply.
            const QByteArray silentReply = silent.reply();
            return std::pair(silentReply, Browser::request(listener.port(), goodCallback));
        });
        EXPECT_EQ(listener.waitForCallback(QString::fromLatin1(state), {}), QStringLiteral("abc"));
        const auto [silentReply, goodReply] = replies.get();
        EXPECT_EQ(silentReply, badRequestReply);
        EXPECT_TRUE(goodReply.startsWith("HTTP/1.1 200 OK\r\n"));
    }
    // One still open does not delay the real callback on another connection.
    {
        LoopbackListener listener(linkedInOnAnyPort());
        // This connection stays open and silent for the whole wait; the 4 second bound checks that
        // the callback on another connection is served without waiting for it.
        Browser silent(listener.port());
        auto reply = std::async(std::launch::async, [&] { return Browser::request(listener.port(), goodCallback); });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(listener.waitForCallback(QString::fromLatin1(state), {}), QStringLiteral("abc"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
        EXPECT_TRUE(reply.get().startsWith("HTTP/1.1 200 OK\r\n"));
    }
}

// Both the deadline and a stop request end the wait with the same text, raised as the platform's
// own error type.
TEST(LoopbackListener, TheDeadlineAndACancelEndTheWaitWithTimeout) {
    const QString timedOut = QStringLiteral("Authentication timed out. Complete sign-in in the browser and try again.");
    {
        LoopbackConfig config = LoopbackConfig::youTube();
        config.waitLimit = 50ms;
        LoopbackListener listener(config);
        EXPECT_EQ(failureOf<YouTubeError>([&] { listener.waitForCallback(QString::fromLatin1(state), {}); }), timedOut);
        // Once the wait has ended the port no longer accepts connections.
        EXPECT_FALSE(Browser(listener.port()).connected());
    }
    {
        LoopbackListener listener(linkedInOnAnyPort());
        std::stop_source source;
        // The stop is requested 30 ms into the wait; the jthread joins when the block ends.
        const std::jthread cancel([&] {
            std::this_thread::sleep_for(30ms);
            source.request_stop();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            failureOf<LinkedInError>([&] { listener.waitForCallback(QString::fromLatin1(state), source.get_token()); }),
            timedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_FALSE(Browser(listener.port()).connected());
    }
}

// Holds a system-chosen loopback port with a listening socket of its own, reads that port back
// with getsockname, and expects a listener configured for it to throw while it is being
// constructed.
TEST(LoopbackListener, ATakenPortFailsToStart) {
    const int occupant = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(occupant, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(occupant, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(occupant, reinterpret_cast<sockaddr*>(&address), &length);

    LoopbackConfig config = LoopbackConfig::linkedIn();
    config.port = ntohs(address.sin_port);
    EXPECT_EQ(failureOf<LinkedInError>([&] { LoopbackListener listener(config); }),
              QStringLiteral("Could not start local OAuth server."));
    ::close(occupant);
}
