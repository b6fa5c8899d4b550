/*
 * Runs one client's HTTP/1.1 connection through a repeating cycle: wait for bytes, parse the head,
 * read any body, send the answer, then wait again or linger and close. Bodies are read either into
 * memory or streamed piece by piece into a sink, using memory taken from a shared budget. The
 * answer is a written head plus either an in-memory body or a file slice moved by sendfile. Each
 * step is an asynchronous callback on the socket's executor that holds a shared pointer to the
 * connection and returns at once once closed_ is set. One deadline_ and one timer bound every
 * step. The handler's plan() decides each request's course, and served or unanswered reports how
 * it ended.
 */
#include "relay/relay_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace vellomar {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Each in-memory body read reserves this much, and the buffer's ceiling is set to it plus 512 so
// one read adds at most this many bytes.
constexpr std::size_t bodyReadBytes = 65536;
// Reads of a part in one go, before the other connections of the thread get their turn.
constexpr int partReadBurst = 8;
// 2 << 20 is 2,097,152 bytes, the most one sendfile call is asked for, so reaching sendfileBurst
// (8 << 20) takes at least four calls.
constexpr std::int64_t sendfileStep = 2 << 20;
// After this much in one go a file answer lets the other connections of its thread run.
constexpr std::size_t sendfileBurst = 8 << 20;
// What a refused client may still send before its connection is cut.
constexpr std::size_t lingerBytes = 1 << 20;
// Only an upper bound: lingerAndClose uses the smaller of this and paceSlack.
constexpr std::chrono::milliseconds lingerTime{2000};

// Beast's HTTP errors share one category, taken here from bad_method. Errors that only mean the
// stream ended or more input is needed are excluded, so a client that leaves mid-message is closed
// silently instead of being told 400.
bool isParseError(const beast::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::bad_method).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message && ec != http::error::need_more;
}

}  // namespace

// Builds {"error":"..."} by hand: quotes and backslashes get a backslash and control bytes are
// dropped, so `say "hi"` plus a newline gives {"error":"say \"hi\""}.
Reply errorReply(int status, std::string_view message) {
    Reply reply;
    reply.status = status;
    reply.contentType = "application/json";
    reply.body = "{\"error\":\"";
    for (const char c : message) {
        if (c == '"' || c == '\\') reply.body += '\\';
        // The cast keeps bytes of 0x80 and above from turning negative, so UTF-8 text passes
        // through unchanged.
        if (static_cast<unsigned char>(c) >= 0x20) reply.body += c;
    }
    reply.body += "\"}";
    return reply;
}

RelayConnection::RelayConnection(tcp::socket socket, const RelayConfig& config, RequestHandler& handler,
                                 ConnectionRegistry& registry, Seats& fastLane, PartMemory& partMemory)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      config_(config),
      handler_(handler),
      registry_(registry),
      fastLane_(fastLane),
      partMemory_(partMemory) {}

// Covers a connection destroyed without closeSocket having run. The registry entry exists only if
// start gave a nonzero id, and closeSocket clears inFastLane_ first, so the seat is never given
// twice.
RelayConnection::~RelayConnection() {
    if (id_ != 0) registry_.remove(id_);
    if (inFastLane_) fastLane_.give();
    releasePartMemory();
}

// The id comes from the registry; begin is posted rather than called so it runs on the
// connection's executor like every later step.
void RelayConnection::start(std::uint64_t id) {
    id_ = id;
    // Everything the connection does runs on its strand, its start included.
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->begin(); });
}

void RelayConnection::begin() {
    // close() may already have run before this posted start.
    if (closed_) return;
    beast::error_code ignored;
    // Answers go out at once instead of waiting for the client's acknowledgement.
    socket_.set_option(tcp::no_delay(true), ignored);
    // Unsent bytes are capped rather than the send buffer, which the kernel sizes to the
    // reader: bytes a reader has acknowledged cost this host nothing.
    setUnsentLimit(config_.sendBufferBytes);
    // Makes the descriptor itself non-blocking, so sendFile's raw sendfile returns EAGAIN instead
    // of stalling the thread.
    socket_.native_non_blocking(true, ignored);
    // Direct reads of a part's body return at once when nothing is there.
    socket_.non_blocking(true, ignored);
    // The first arming of the timer; watchDeadline then keeps it alive until close.
    deadline_ = Clock::now() + config_.idleTimeout;
    timer_.expires_at(deadline_);
    watchDeadline();
    waitForRequest();
}

// Whatever thread calls this, for example through the registry when the server stops, the actual
// close is posted so connection state is touched only on its executor.
void RelayConnection::close() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->closeSocket(); });
}

// Idempotent through closed_. A request still open is reported as unanswered, with the parser's
// possibly partial head while headers are being read. Closing the socket and cancelling the timer
// makes pending waits complete; their handlers see closed_, return, and drop their shared pointers
// so the connection is freed.
void RelayConnection::closeSocket(bool timedOut) {
    if (closed_) return;
    closed_ = true;
    if (requestOpen_) {
        requestOpen_ = false;
        handler_.unanswered(parser_ ? parser_->head() : head_, timedOut);
    }
    if (inFastLane_) {
        inFastLane_ = false;
        fastLane_.give();
    }
    releasePartMemory();
    beast::error_code ignored;
    socket_.close(ignored);
    timer_.cancel();
}

void RelayConnection::enter(ConnectionStage stage) {
    // Once any request was trusted, stages ordered below authenticated are raised to it; the idle
    // stage set by waitForRequest after a trusted request, for example, becomes authenticated.
    stage_ = authenticated_ && stage < ConnectionStage::authenticated ? ConnectionStage::authenticated : stage;
}

void RelayConnection::setDeadline(Clock::time_point deadline) {
    deadline_ = deadline;
    // A later deadline is picked up when the timer fires; only an earlier one needs it moved.
    if (deadline < timer_.expiry()) {
        timer_.expires_at(deadline);
    }
}

void RelayConnection::watchDeadline() {
    // The error code is ignored on purpose: moving the expiry earlier in setDeadline cancels this
    // wait too, and that wake simply finds the deadline not yet reached and re-arms, while closing
    // is caught by closed_.
    timer_.async_wait([self = shared_from_this()](beast::error_code) {
        if (self->closed_) return;
        if (Clock::now() >= self->deadline_) {
            self->closeSocket(true);
            return;
        }
        // Re-arms at the current deadline_, which credit or setDeadline may have pushed later than
        // the expiry just reached.
        self->timer_.expires_at(self->deadline_);
        self->watchDeadline();
    });
}

void RelayConnection::startPace() { setDeadline(Clock::now() + config_.paceSlack); }

// Each byte moved buys 1/minBytesPerSecond seconds, capped at paceSlack from now. With
// minBytesPerSecond at 1000 and paceSlack at 10 s, 500 bytes move a deadline 3 s ahead to 3.5 s
// ahead. A fast client still can never bank more than 10 s.
void RelayConnection::credit(std::size_t bytes) {
    const auto earned = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) / static_cast<double>(config_.minBytesPerSecond)));
    setDeadline(std::min(deadline_ + earned, Clock::now() + config_.paceSlack));
}

// Resets all per-request state, so nothing of the previous exchange leaks into the next one.
void RelayConnection::waitForRequest() {
    enter(ConnectionStage::idle);
    parser_.reset();
    plan_ = Plan();
    reply_ = Reply();
    head_ = RequestHead();
    if (buffer_.size() > 0) {
        readHeader();  // a pipelined request is already here
        return;
    }
    // Waiting costs no buffer: it is only taken once bytes arrive.
    buffer_.shrink_to_fit();
    setDeadline(Clock::now() + config_.idleTimeout);
    // Waits for readability without reading, so no buffer memory is held while the client is idle.
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
        if (self->closed_) return;
        if (ec) {
            self->closeSocket();
            return;
        }
        self->readHeader();
    });
}

void RelayConnection::readHeader() {
    beast::error_code ignored;
    // A client that closes its idle connection wakes the wait too, with nothing to read.
    requestOpen_ = buffer_.size() > 0 || socket_.available(ignored) > 0;
    enter(ConnectionStage::readingHeaders);
    setDeadline(Clock::now() + config_.headerTimeout);
    parser_.emplace(config_.maxHeaderFields, buffer_);
    parser_->header_limit(static_cast<std::uint32_t>(config_.maxHeaderBytes));
    // Each route bounds its own body. (No limit must be said as a number: this Beast
    // compares the length against an empty optional as if it were the smallest value.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    // Caps header growth at maxHeaderBytes plus 512, but never below pipelined bytes already held;
    // going past it gives buffer_overflow, answered with 431.
    buffer_.max_size(std::max(config_.maxHeaderBytes + 512, buffer_.size()));
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
}

void RelayConnection::onHeader(beast::error_code ec) {
    if (closed_) return;
    if (ec) {
        int status = 0;
        // The parser's own reasons for refusing take precedence over Beast's error code.
        switch (parser_->refusal()) {
        case RequestParser::Refusal::tooManyFields:
            status = 431;
            break;
        case RequestParser::Refusal::encodedBody:
            status = 415;
            break;
        case RequestParser::Refusal::badFraming:
        case RequestParser::Refusal::duplicateField:
        case RequestParser::Refusal::foldedField:
            status = 400;
            break;
        case RequestParser::Refusal::none:
            if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
                status = 431;
            } else if (isParseError(ec)) {
                status = 400;
            }
            break;
        }
        if (status == 0) {  // gone, or out of time
            closeSocket();
            return;
        }
        // Kept so served can log the method and path of the refused request.
        head_ = parser_->head();
        const char* const text = status == 431   ? "request headers too large"
                                 : status == 415 ? "encoded request bodies are not accepted"
                                                 : "bad request";
        Reply refusal = errorReply(status, text);
        // After a refusal the position in the stream is unknown, so the connection cannot carry
        // another request.
        refusal.close = true;
        send(std::move(refusal));
        return;
    }
    head_ = parser_->head();
    plan_ = handler_.plan(head_);
    // Authentication sticks for the rest of the connection once any trusted plan was given.
    authenticated_ = authenticated_ || plan_.trusted;
    enter(plan_.trusted ? ConnectionStage::trusted : ConnectionStage::answering);
    if (plan_.kind == Plan::Kind::reply) {
        Reply reply = std::move(plan_.reply);
        // A body left unread would be taken for the next request.
        reply.close = reply.close || head_.hasBody;
        send(std::move(reply));
        return;
    }
    // A declared length is checked before any body byte is read. A chunked body with no length is
    // checked piece by piece against the running total in the callback below.
    if (plan_.kind == Plan::Kind::readBody && head_.contentLength && *head_.contentLength > plan_.bodyLimit) {
        Reply refusal = errorReply(413, "request too large");
        refusal.close = true;
        send(std::move(refusal));
        return;
    }
    if (!head_.hasBody) {
        // No body: the plan completes at once, so a JSON call sees an empty string.
        finishBody();
        return;
    }
    body_.clear();
    bodyTooLarge_ = false;
    if (plan_.kind == Plan::Kind::readBody) {
        parser_->onBody([this](std::string_view data) {
            // Compares the running total, so a body split into many pieces is still stopped once
            // it passes bodyLimit.
            if (body_.size() + data.size() > plan_.bodyLimit) {
                return false;
            }
            body_.append(data);
            return true;
        });
    } else {
        // Streamed pieces go straight to the sink, and its false return refuses the body.
        parser_->onBody([this](std::string_view data) { return plan_.sink->write(data.data(), data.size()); });
    }
    parser_->eager(true);
    // The interim 100 goes out only after the checks above passed, so a refused request never has
    // its body sent.
    if (head_.expectsContinue) {
        sendContinue();
        return;
    }
    // The pace clock starts before the first body byte.
    startPace();
    readBody();
}

void RelayConnection::sendContinue() {
    // Only now, after the request was checked, is the client asked for its body.
    outgoing_ = "HTTP/1.1 100 Continue\r\n\r\n";
    startPace();
    asio::async_write(socket_, asio::buffer(outgoing_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (self->closed_) return;
        if (ec) {
            self->closeSocket();
            return;
        }
        self->readBody();
    });
}

void RelayConnection::readBody() {
    if (plan_.kind == Plan::Kind::streamBody) {
        // Bytes that came with the headers are in memory already.
        if (buffer_.size() > 0 && !parsePartBytes()) return;
        waitForPartBytes();
        return;
    }
    // The body goes into the parser in reads of at most bodyReadBytes; the ceiling never drops
    // below what the buffer already holds.
    buffer_.max_size(std::max(bodyReadBytes + 512, buffer_.size()));
    buffer_.reserve(bodyReadBytes);
    http::async_read_some(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t bytes) { self->onBody(ec, bytes); });
}

void RelayConnection::onBody(beast::error_code ec, std::size_t bytes) {
    if (closed_) return;
    // An in-memory body gets 413; a streamed one gets whatever refusal its sink reports.
    if (ec == http::error::body_limit) {
        Reply refusal =
            plan_.kind == Plan::Kind::readBody ? errorReply(413, "request too large") : plan_.sink->refusal();
        refusal.close = true;
        send(std::move(refusal));
        return;
    }
    if (ec) {
        // Malformed bytes get 400; any other failure, such as the client going away, just closes
        // and is logged as unanswered.
        if (isParseError(ec)) {
            Reply refusal = errorReply(400, "bad request");
            refusal.close = true;
            send(std::move(refusal));
        } else {
            closeSocket();
        }
        return;
    }
    // Each read earns time, so a body that keeps minBytesPerSecond never times out.
    credit(bytes);
    if (parser_->is_done()) {
        finishBody();
        return;
    }
    readBody();
}

void RelayConnection::waitForPartBytes() {
    // Budget is held only while bytes are being read, never during a wait.
    releasePartMemory();
    // Waiting holds no buffer: what is left is at most an unfinished chunk header.
    buffer_.shrink_to_fit();
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
        if (self->closed_) return;
        if (ec) {
            self->closeSocket();
            return;
        }
        self->readPartBytes();
    });
}

void RelayConnection::readPartBytes() {
    // Never asks for more than the whole budget: with partReadBytes of 256 KiB and a capacity of
    // 128 KiB, 128 KiB is asked for.
    const std::size_t bytes = std::min(config_.partReadBytes, partMemory_.capacity());
    if (partMemoryHeld_ == 0) {
        // Posting puts the resumed read back on the connection's executor, whatever thread calls
        // resume. The held amount is recorded before the closed_ check, so memory granted to a
        // connection that closed meanwhile is given back.
        auto resume = [self = shared_from_this(), bytes] {
            asio::post(self->socket_.get_executor(), [self, bytes] {
                self->partMemoryHeld_ = bytes;
                if (self->closed_) {
                    self->releasePartMemory();
                    return;
                }
                self->readPartBytes();
            });
        };
        if (!partMemory_.take(bytes, std::move(resume))) {
            return;
        }
        partMemoryHeld_ = bytes;
    }
    // At most partReadBurst reads happen here before the connection yields.
    for (int reads = 0; reads < partReadBurst; ++reads) {
        // Raising the ceiling by exactly `bytes` lets prepare succeed while any unparsed leftover,
        // at most an unfinished chunk header, stays in place.
        buffer_.max_size(buffer_.size() + bytes);
        beast::error_code ec;
        // The socket was made non-blocking in begin, so an empty socket yields would_block rather
        // than stalling.
        const std::size_t read = socket_.read_some(buffer_.prepare(bytes), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            break;
        }
        if (ec) {  // gone before the part ended
            closeSocket();
            return;
        }
        buffer_.commit(read);
        credit(read);
        if (!parsePartBytes()) return;
        // A short read means the socket is drained for now.
        if (read < bytes) break;
    }
    // Even if bytes remain, the memory goes back and the wait completes at once, so other
    // connections get their turn first.
    waitForPartBytes();
}

bool RelayConnection::parsePartBytes() {
    beast::error_code ec;
    // The sink writes each piece to disk as it is parsed.
    while (buffer_.size() > 0 && !parser_->is_done()) {
        const std::size_t used = parser_->put(buffer_.data(), ec);
        buffer_.consume(used);
        // A put that uses nothing means the parser needs more bytes than the buffer holds, so the
        // loop stops until more arrive.
        if (ec || used == 0) break;
    }
    // Running out of input is the normal end of a pass, not a failure.
    if (ec == http::error::need_more) {
        ec = {};
    }
    if (ec) {
        // body_limit here comes from the sink refusing a piece, so its own refusal explains why.
        Reply refusal = ec == http::error::body_limit ? plan_.sink->refusal() : errorReply(400, "bad request");
        refusal.close = true;
        send(std::move(refusal));
        return false;
    }
    if (parser_->is_done()) {
        finishBody();
        return false;
    }
    return true;
}

// Zeroing before giving makes a second call a no-op.
void RelayConnection::releasePartMemory() {
    if (partMemoryHeld_ == 0) return;
    const std::size_t held = partMemoryHeld_;
    partMemoryHeld_ = 0;
    partMemory_.give(held);
}

void RelayConnection::finishBody() {
    // The body is moved into the task, onBody runs on the handler's aside thread, and the reply is
    // posted back to the connection's executor. It is dropped there if the connection closed
    // meanwhile.
    if (plan_.kind == Plan::Kind::readBody && plan_.aside) {
        // The time goes to the disk, not to the client: no deadline until the answer.
        setDeadline(Clock::time_point::max());
        handler_.runAside([self = shared_from_this(), body = std::move(body_), onBody = plan_.onBody] {
            Reply reply = onBody(body);
            asio::post(self->socket_.get_executor(), [self, reply = std::move(reply)]() mutable {
                if (!self->closed_) self->send(std::move(reply));
            });
        });
        // Replaced with a fresh string because a moved-from one is in an unspecified state.
        body_ = std::string();
        return;
    }
    // Otherwise the answer is computed right here: onBody for an in-memory body, or the sink's
    // finish for a streamed one.
    Reply reply = plan_.kind == Plan::Kind::readBody ? plan_.onBody(body_) : plan_.sink->finish();
    body_.clear();
    // Frees the memory of a large body before the answer is written.
    body_.shrink_to_fit();
    send(std::move(reply));
}

void RelayConnection::send(Reply reply) {
    // Nothing read is needed once answering starts, so budget and buffer go first.
    releasePartMemory();
    buffer_.shrink_to_fit();
    reply_ = std::move(reply);
    // From here on a close is no longer logged as unanswered; the outcome is logged now, before
    // the bytes are written.
    requestOpen_ = false;
    handler_.served(head_, reply_.status);
    // An empty method means the request line itself was refused, so nothing later in the stream
    // can be trusted.
    reply_.close = reply_.close || !head_.keepAlive || head_.method.empty();
    // A HEAD answer still reports the full length while omitting the body.
    const std::int64_t length = reply_.file ? reply_.file->length : static_cast<std::int64_t>(reply_.body.size());
    outgoing_ = "HTTP/1.1 " + std::to_string(reply_.status) + ' ';
    const auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(reply_.status)));
    outgoing_.append(reason.data(), reason.size());
    outgoing_ += "\r\n";
    for (const auto& [name, value] : reply_.headers) {
        outgoing_ += name + ": " + value + "\r\n";
    }
    if (!reply_.contentType.empty()) {
        outgoing_ += "Content-Type: " + reply_.contentType + "\r\n";
    }
    outgoing_ += "Content-Length: " + std::to_string(length) + "\r\n";
    // With close set, the Connection header's line also ends the head; otherwise a bare blank line
    // does.
    outgoing_ += reply_.close ? "Connection: close\r\n\r\n" : "\r\n";
    const bool sendsFile = reply_.file && !reply_.headOnly;
    if (!reply_.file && !reply_.headOnly) {
        outgoing_ += reply_.body;
    }
    // The body was already copied into outgoing_.
    reply_.body.clear();
    startPace();
    asio::async_write(socket_, asio::buffer(outgoing_),
                      [self = shared_from_this(), sendsFile](beast::error_code ec, std::size_t bytes) {
                          if (self->closed_) return;
                          if (ec) {
                              self->closeSocket();
                              return;
                          }
                          // Frees the head's copy before a possibly long file transfer.
                          self->outgoing_.clear();
                          self->outgoing_.shrink_to_fit();
                          self->credit(bytes);
                          if (sendsFile) {
                              // A range answer starts at its first byte, not at zero.
                              self->fileOffset_ = self->reply_.file->first;
                              self->fileStarted_ = Clock::now();
                              self->sendFile();
                          } else {
                              self->afterReply();
                          }
                      });
}

void RelayConnection::sendFile() {
    const FileSlice& file = *reply_.file;
    const std::int64_t end = file.first + file.length;
    std::size_t burst = 0;
    bool blocked = false;
    // The kernel moves the bytes from the file to the socket: no buffer of ours holds them.
    while (fileOffset_ < end && burst < sendfileBurst) {
        // sendfile advances this local offset by what it sent, and the new value is copied back to
        // fileOffset_.
        off_t offset = static_cast<off_t>(fileOffset_);
        const ssize_t sent = ::sendfile(socket_.native_handle(), file.fd.get(), &offset,
                                        static_cast<std::size_t>(std::min(end - fileOffset_, sendfileStep)));
        if (sent > 0) {
            fileOffset_ = offset;
            burst += static_cast<std::size_t>(sent);
            continue;
        }
        // Interrupted by a signal: simply retried.
        if (sent < 0 && errno == EINTR) continue;
        // The kernel's unsent limit is reached; sending resumes once the socket is writable.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            blocked = true;
            break;
        }
        // Any other error, or a zero return because the file ended early, ends the connection.
        closeSocket();
        return;
    }
    if (burst > 0) credit(burst);
    // Checked after every burst, so a reader can qualify part-way through a file.
    if (!inFastLane_) joinFastLane();
    if (fileOffset_ >= end) {
        // A fast-lane answer keeps its seat until the kernel's backlog drains to the usual limit.
        if (inFastLane_) {
            leaveFastLane();
        } else {
            afterReply();
        }
        return;
    }
    // The burst cap was hit while the socket could still take more, so the next burst is posted
    // and other connections on the thread run first.
    if (!blocked) {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (!self->closed_) self->sendFile();
        });
        return;
    }
    socket_.async_wait(tcp::socket::wait_write, [self = shared_from_this()](beast::error_code ec) {
        if (self->closed_) return;
        if (ec) {
            self->closeSocket();
            return;
        }
        self->sendFile();
    });
}

// Fast means at least fastReaderBytes sent, at an average of at least fastReaderBytesPerSecond
// since the file started. 40 MiB in 2 s against a 10 MiB/s bar qualifies. Without a free seat the
// answer stays at the usual limit.
void RelayConnection::joinFastLane() {
    const std::int64_t sent = fileOffset_ - reply_.file->first;
    const double seconds = std::chrono::duration<double>(Clock::now() - fileStarted_).count();
    const bool fast = sent >= config_.fastReaderBytes &&
                      static_cast<double>(sent) >= seconds * static_cast<double>(config_.fastReaderBytesPerSecond);
    if (!fast || !fastLane_.take()) {
        return;
    }
    inFastLane_ = true;
    setUnsentLimit(config_.fastSendBufferBytes);
}

void RelayConnection::leaveFastLane() {
    setUnsentLimit(config_.sendBufferBytes);
    // Writable again once no more than that limit is left unsent.
    socket_.async_wait(tcp::socket::wait_write, [self = shared_from_this()](beast::error_code ec) {
        if (self->closed_) return;
        if (ec) {
            self->closeSocket();
            return;
        }
        // Only now, with the backlog at the usual size, does the seat go back.
        self->inFastLane_ = false;
        self->fastLane_.give();
        self->afterReply();
    });
}

// With TCP_NOTSENT_LOWAT, the socket counts as writable only while its unsent bytes are below the
// limit; the setsockopt result is not checked.
void RelayConnection::setUnsentLimit(int bytes) {
    ::setsockopt(socket_.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

void RelayConnection::afterReply() {
    if (reply_.close) {
        lingerAndClose();
        return;
    }
    waitForRequest();
}

void RelayConnection::lingerAndClose() {
    // Closing at once with unread bytes pending would reset the connection and could
    // destroy the answer on its way; read and drop a bounded amount first.
    stage_ = ConnectionStage::idle;
    plan_ = Plan();
    reply_ = Reply();
    parser_.reset();
    beast::error_code ignored;
    // Ends the sending side so the client sees the answer end, while its remaining bytes can still
    // be read.
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    // With paceSlack at 10 s the linger lasts 2 s; a smaller slack shortens it.
    setDeadline(Clock::now() + std::min<std::chrono::milliseconds>(lingerTime, config_.paceSlack));
    drain(0);
}

// Each read goes into the 4 KiB scrap and is discarded. Any error, including the client's own
// close, or a total past lingerBytes (1 MiB) ends the connection.
void RelayConnection::drain(std::size_t drained) {
    socket_.async_read_some(asio::buffer(scrap_),
                            [self = shared_from_this(), drained](beast::error_code ec, std::size_t bytes) {
                                if (self->closed_) return;
                                if (ec || drained + bytes > lingerBytes) {
                                    self->closeSocket();
                                    return;
                                }
                                self->drain(drained + bytes);
                            });
}

}  // namespace vellomar
