#pragma once

#include "relay/connection_registry.h"
#include "relay/http_exchange.h"
#include "relay/part_memory.h"
#include "relay/relay_config.h"
#include "relay/request_parser.h"
#include "relay/seats.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vellomar {

// What a connection asks of the relay for each request.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    virtual Plan plan(const RequestHead& head) = 0;
    virtual void served(const RequestHead& head, int status) = 0;
    // The request ended before it was answered: out of time, or its connection went.
    virtual void unanswered(const RequestHead& head, bool timedOut) = 0;
    // Runs work that waits on the disk on a thread of its own.
    virtual void runAside(std::function<void()> work) = 0;
};

// One client connection, driven by asynchronous reads and writes on its own
// strand: a waiting or slow client costs a socket and a few kilobytes, never
// a thread. Requests are answered one after the other, in the order they came.
//
// One deadline covers each step: the wait for a request, the headers, and
// the body and the answer, which must keep a minimum pace; when it passes,
// the connection is closed.
class RelayConnection : public ClosableConnection, public std::enable_shared_from_this<RelayConnection> {
public:
    using Clock = std::chrono::steady_clock;

    RelayConnection(boost::asio::ip::tcp::socket socket, const RelayConfig& config, RequestHandler& handler,
                    ConnectionRegistry& registry, Seats& fastLane, PartMemory& partMemory);
    ~RelayConnection() override;

    void start(std::uint64_t id);
    void close() override;

private:
    void begin();
    void waitForRequest();
    void readHeader();
    void onHeader(boost::beast::error_code ec);
    void sendContinue();
    void readBody();
    void onBody(boost::beast::error_code ec, std::size_t bytes);
    // A part's body: memory is taken from the shared budget only while bytes are there to read.
    void waitForPartBytes();
    void readPartBytes();
    // Parses what the buffer holds; false when the request was answered or closed.
    bool parsePartBytes();
    void releasePartMemory();
    void finishBody();
    void send(Reply reply);
    void sendFile();
    // Lets a file answer that proved its reader fast keep more in the kernel, while a seat is free.
    void joinFastLane();
    // Gives the seat back once what the answer keeps in the kernel is down to the usual limit.
    void leaveFastLane();
    void setUnsentLimit(int bytes);
    void afterReply();
    void lingerAndClose();
    void drain(std::size_t drained);
    // `timedOut`: the deadline passed; a request that was not answered yet is logged as such.
    void closeSocket(bool timedOut = false);

    // Sets the stage, ranked higher once a request on this connection carried the token.
    void enter(ConnectionStage stage);
    void setDeadline(Clock::time_point deadline);
    void watchDeadline();
    // Bodies and answers earn time as their bytes move, never more than the slack ahead.
    void startPace();
    void credit(std::size_t bytes);

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer timer_;
    const RelayConfig& config_;
    RequestHandler& handler_;
    ConnectionRegistry& registry_;
    Seats& fastLane_;
    bool inFastLane_ = false;
    PartMemory& partMemory_;
    std::size_t partMemoryHeld_ = 0;
    // Bytes of a request have arrived and it is not answered yet.
    bool requestOpen_ = false;
    std::uint64_t id_ = 0;
    bool closed_ = false;
    bool authenticated_ = false;
    Clock::time_point deadline_;

    boost::beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    RequestHead head_;
    Plan plan_;
    std::string body_;
    bool bodyTooLarge_ = false;
    Reply reply_;
    std::string outgoing_;
    std::int64_t fileOffset_ = 0;
    Clock::time_point fileStarted_;
    std::array<char, 4096> scrap_{};
};

}  // namespace vellomar
