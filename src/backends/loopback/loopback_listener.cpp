#include "backends/loopback/loopback_listener.h"

#include "backends/loopback/query_items.h"
#include "platform/file_descriptor.h"
#include "platform/secret_redaction.h"

#include <QStringDecoder>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

namespace vellomar {
namespace {

using Clock = std::chrono::steady_clock;

// Cap on the bytes kept per connection; a request whose header has not ended by then fails.
constexpr qsizetype headerLimit = 8192;
// Browsers open spare connections; a few are served side by side so that a
// silent one does not hold up the real callback.
constexpr std::size_t connectionLimit = 8;

const QByteArray okStatus = "HTTP/1.1 200 OK";
const QByteArray badRequestStatus = "HTTP/1.1 400 Bad Request";
const QByteArray badRequestBody = "Authorization code missing.";

struct Connection {
    FileDescriptor socket;
    QByteArray received;
    Clock::time_point deadline;
    bool finished = false;
};

enum class ReadResult { pending, complete, failed };

ReadResult readMore(Connection& connection) {
    char buffer[4096];
    // Room is always positive here because a connection reaching headerLimit returns failed and is
    // dropped: with 8000 bytes held, at most 192 more are read.
    const auto room = static_cast<std::size_t>(headerLimit - connection.received.size());
    const ssize_t got = ::recv(connection.socket.get(), buffer, std::min(sizeof buffer, room), 0);
    if (got > 0) {
        connection.received.append(buffer, got);
        if (connection.received.contains("\r\n\r\n")) {
            return ReadResult::complete;
        }
        return connection.received.size() >= headerLimit ? ReadResult::failed : ReadResult::pending;
    }
    if (got == 0) {
        // The browser stopped sending: judge what came, if anything did.
        return connection.received.isEmpty() ? ReadResult::failed : ReadResult::complete;
    }
    // A non-blocking socket with nothing to read yet, or an interrupted call, leaves the
    // connection waiting for the next poll.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? ReadResult::pending : ReadResult::failed;
}

// One send; a reply the browser can no longer take is of no concern.
void sendOnce(const FileDescriptor& socket, const QByteArray& bytes) {
    [[maybe_unused]] const ssize_t sent = ::send(socket.get(), bytes.constData(), bytes.size(), MSG_NOSIGNAL);
}

// Takes as long whatever the bytes are, so the state cannot be guessed by timing.
bool constantTimeEquals(const QByteArray& expected, const QByteArray& given) {
    // A length mismatch sets the difference up front, but the loop still walks the whole expected
    // length, reading zeros past the end of the given bytes.
    unsigned difference = expected.size() == given.size() ? 0U : 1U;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char other = i < given.size() ? given[i] : char(0);
        difference |= static_cast<unsigned char>(expected[i] ^ other);
    }
    // An empty expected state never matches.
    return difference == 0 && !expected.isEmpty();
}

enum class Verdict { stray, code, noCode };

struct Evaluation {
    Verdict verdict = Verdict::stray;
    QString code;
};

// Returns stray for anything that is not a GET on exactly the callback path with a valid query
// whose state matches; only then does the presence of a code decide between code and noCode.
Evaluation evaluate(const QByteArray& received, const QString& callbackPath, const QByteArray& expectedState) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(received);
    if (decoder.hasError()) {
        return {};
    }
    const qsizetype lineEnd = text.indexOf(QLatin1String("\r\n"));
    const QString requestLine = lineEnd < 0 ? text : text.left(lineEnd);
    const QStringList parts = requestLine.split(u' ');
    // The request line must split into exactly three parts on single spaces, so a doubled space
    // makes the request stray.
    if (parts.size() != 3 || parts[0] != QLatin1String("GET") || !parts[2].startsWith(QLatin1String("HTTP/"))) {
        return {};
    }
    const QString& target = parts[1];
    const qsizetype question = target.indexOf(u'?');
    // A target without a query is stray, and the path must equal callbackPath exactly:
    // "/callback/?state=x" does not match "/callback".
    if (question < 0 || QStringView(target).left(question) != callbackPath) {
        return {};
    }
    const auto items = parseQueryItems(QStringView(target).mid(question + 1));
    if (!items) {
        return {};
    }
    const auto state = firstQueryValue(*items, u"state");
    if (!state || !constantTimeEquals(expectedState, state->toUtf8())) {
        return {};
    }
    if (auto code = LoopbackListener::extractCode(text)) {
        return {Verdict::code, *code};
    }
    return {Verdict::noCode, QString()};
}

int pollTimeout(Clock::duration left) {
    // Rounds up so that a 0.4 ms remainder polls for 1 ms instead of 0, which would spin; the
    // clamp keeps the count within poll's int argument.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(milliseconds, 0, INT_MAX));
}

}  // namespace

LoopbackListener::LoopbackListener(LoopbackConfig config) : config_(std::move(config)) {
    // Non-blocking, so the accept loop in waitForCallback stops on an empty queue instead of
    // blocking.
    FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) {
        config_.fail(LoopbackFailure::serverFailed);
    }
    const int reuse = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Listens on the loopback address only; with port 0 the system picks a port, which getsockname
    // below reads back into port_.
    address.sin_port = htons(config_.port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 1) != 0) {
        config_.fail(LoopbackFailure::serverFailed);
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        config_.fail(LoopbackFailure::serverFailed);
    }
    port_ = ntohs(bound.sin_port);
    // socket_ is set only after every step has succeeded; a failure before this throws from fail
    // with socket_ still empty.
    socket_ = std::move(socket);
}

LoopbackListener::~LoopbackListener() = default;

QString LoopbackListener::waitForCallback(const QString& expectedState, const std::stop_token& stop) {
    // Serves one sign-in: the listening socket closes however the wait ends.
    const FileDescriptor listening = std::move(socket_);
    if (!listening.valid()) {
        config_.fail(LoopbackFailure::timedOut);
    }
    // Cancelling wakes the poll below through this descriptor; the listening
    // socket is never closed under the waiting thread's feet.
    const FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) {
        config_.fail(LoopbackFailure::timedOut);
    }
    // Runs on the thread that requests the stop; the write makes the eventfd readable at index 0
    // of the poll below.
    const std::stop_callback onStop(stop, [fd = wake.get()] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    });

    const QByteArray state = expectedState.toUtf8();
    const auto deadline = Clock::now() + config_.waitLimit;
    std::vector<Connection> connections;
    std::vector<pollfd> watched;
    for (;;) {
        const auto now = Clock::now();
        if (stop.stop_requested() || now >= deadline) {
            config_.fail(LoopbackFailure::timedOut);
        }
        // A connection that has not delivered its request in time gets the 400 reply.
        auto nextDeadline = deadline;
        for (auto& connection : connections) {
            if (connection.deadline <= now) {
                sendOnce(connection.socket, httpReply(badRequestStatus, badRequestBody));
                connection.finished = true;
            } else {
                nextDeadline = std::min(nextDeadline, connection.deadline);
            }
        }
        std::erase_if(connections, [](const Connection& connection) { return connection.finished; });

        watched.clear();
        // Index 0 is always the wake descriptor, and index 1 is the listening socket only while
        // fewer than connectionLimit connections are open; firstConnection keeps the poll entries
        // aligned with the connections vector.
        watched.push_back({wake.get(), POLLIN, 0});
        const bool accepting = connections.size() < connectionLimit;
        if (accepting) {
            watched.push_back({listening.get(), POLLIN, 0});
        }
        const std::size_t firstConnection = watched.size();
        for (const auto& connection : connections) {
            watched.push_back({connection.socket.get(), POLLIN, 0});
        }
        // The timeout runs to the earliest connection or wait deadline, so an expired connection
        // is answered on the next pass.
        if (::poll(watched.data(), watched.size(), pollTimeout(nextDeadline - now)) < 0) {
            if (errno == EINTR) {
                continue;
            }
            config_.fail(LoopbackFailure::timedOut);
        }
        // Any event on the wake descriptor means a stop was requested, and the wait ends.
        if (watched[0].revents != 0) {
            config_.fail(LoopbackFailure::timedOut);
        }

        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (watched[firstConnection + i].revents == 0) {
                continue;
            }
            Connection& connection = connections[i];
            // revents may also report a hang-up or an error; recv then returns 0 or fails, and
            // readMore turns that into complete or failed.
            const ReadResult result = readMore(connection);
            if (result == ReadResult::pending) {
                continue;
            }
            const Evaluation evaluation = result == ReadResult::complete
                                              ? evaluate(connection.received, config_.callbackPath, state)
                                              : Evaluation{};
            if (evaluation.verdict == Verdict::code) {
                rememberSecret(evaluation.code);
                sendOnce(connection.socket, httpReply(okStatus, config_.successPage()));
                return evaluation.code;
            }
            sendOnce(connection.socket, httpReply(badRequestStatus, badRequestBody));
            // A request with the right state but no code ends the whole wait with callbackMissing,
            // after its 400 reply has been sent.
            if (evaluation.verdict == Verdict::noCode) {
                config_.fail(LoopbackFailure::callbackMissing);
            }
            connection.finished = true;
        }
        std::erase_if(connections, [](const Connection& connection) { return connection.finished; });

        // Checked only when the listening socket was in this poll set; otherwise index 1 belongs
        // to a connection.
        if (accepting && watched[1].revents != 0) {
            // Accepts queued connections up to the limit; accept4 fails once the queue is empty,
            // which ends the loop.
            while (connections.size() < connectionLimit) {
                FileDescriptor accepted(::accept4(listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                if (!accepted.valid()) {
                    break;
                }
                connections.push_back({std::move(accepted), QByteArray(), Clock::now() + config_.connectionLimit});
            }
        }
    }
}

std::optional<QString> LoopbackListener::extractCode(const QString& request) {
    const qsizetype lineEnd = request.indexOf(QLatin1String("\r\n"));
    const QStringView line = lineEnd < 0 ? QStringView(request) : QStringView(request).left(lineEnd);
    const qsizetype question = line.indexOf(u'?');
    if (question < 0) {
        return std::nullopt;
    }
    const qsizetype version = line.indexOf(u" HTTP");
    if (version >= 0 && version < question) {
        return std::nullopt;
    }
    // Example: "GET /callback?code=abc&state=x HTTP/1.1" gives the query "code=abc&state=x" and
    // returns "abc"; without a version, the query runs to the end of the line.
    const QStringView query = version < 0 ? line.mid(question + 1) : line.mid(question + 1, version - question - 1);
    const auto items = parseQueryItems(query);
    if (!items || items->empty()) {
        return std::nullopt;
    }
    return firstQueryValue(*items, u"code");
}

QByteArray LoopbackListener::httpReply(const QByteArray& statusLine, const QByteArray& body) {
    // Content-Length counts the body's bytes, and Connection: close ends the exchange after this
    // reply.
    return statusLine +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace vellomar
