#pragma once

#include <httplib.h>

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vellomar::testing {

// One request as the fake saw it.
struct RecordedRequest {
    std::string method;
    std::string path;    // decoded, without the query
    std::string target;  // the request target exactly as sent, query included
    httplib::Params query;
    httplib::Headers headers;
    std::size_t bodySize = 0;
    std::string body;

    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    std::string queryValue(const std::string& name) const;
    bool hasQuery(const std::string& name) const;
};

struct FakeReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    httplib::Headers headers;

    static FakeReply json(std::string body, int status = 200);
    // A status with a small JSON error body.
    static FakeReply error(int status);
    // A body that stops in the middle of a JSON object.
    static FakeReply malformedJson(int status = 200);
};

// Something going wrong on a route, for its next `times` requests (0: all of them).
struct Fault {
    enum class Kind { dropRequest, dropResponse, stall };

    Kind kind = Kind::stall;
    std::size_t afterBytes = 0;
    int times = 0;

    // Resets the connection once this many request body bytes were read.
    static Fault dropRequestAfter(std::size_t bytes, int times = 0) { return {Kind::dropRequest, bytes, times}; }
    // Sends the headers and this many bytes of the reply's body, then closes.
    static Fault dropResponseAfter(std::size_t bytes, int times = 0) { return {Kind::dropResponse, bytes, times}; }
    // Holds the request without answering until releaseStalls() or the end of the server.
    static Fault stall(int times = 0) { return {Kind::stall, 0, times}; }
};

// A fake platform on an ephemeral 127.0.0.1 port: per-route replies or handlers,
// a record of every request and faults on demand. Routes are a method and an
// exact path; anything else gets a 404 and is recorded too. Handlers run on the
// server's worker threads.
class FakeServer {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>", the host handed to the code under test.
    QByteArray base() const;
    QByteArray url(const std::string& pathAndQuery) const;

    void on(const std::string& method, const std::string& path, Handler handler);
    void reply(const std::string& method, const std::string& path, FakeReply reply);
    // One reply per request in order; the last one repeats.
    void replySequence(const std::string& method, const std::string& path, std::vector<FakeReply> replies);
    void fault(const std::string& method, const std::string& path, Fault fault);
    void clearFault(const std::string& method, const std::string& path);
    void releaseStalls();

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& method, const std::string& path) const;
    // True once at least `count` requests arrived.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

private:
    struct Route {
        Handler handler;
        std::optional<Fault> fault;
    };

    void serve(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
    std::optional<Fault> takeFault(const std::string& routeKey);
    void record(const RecordedRequest& request);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Route> routes_;
    std::vector<RecordedRequest> log_;
    std::uint64_t stallGeneration_ = 0;
    bool stopping_ = false;
};

}  // namespace vellomar::testing
