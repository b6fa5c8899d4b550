/*
 * Runs the fake HTTP platform used by tests. Every method and path reaches serve(), which consumes
 * the route's fault as the request arrives, reads and records the body, and then resets the
 * connection, stalls, or answers through the route's handler, possibly cut short. Tests set routes
 * and faults from their own thread while httplib worker threads serve requests. Routes, the
 * request log, the stall generation and stopping_ are all guarded by mutex_. changed_ wakes
 * waiters when the log grows, when stalls are released and when the server shuts down.
 */
#include "fakes/fake_server.h"

#include "platform/file_descriptor.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace vellomar::testing {
namespace {

// Routes and faults share one map keyed by this string, e.g. "POST /v1/items", and the path must
// match exactly.
std::string routeKey(const std::string& method, const std::string& path) { return method + ' ' + path; }

// Gives the port in host order for IPv4 and IPv6, and -1 for any other family, so such sockets
// never match a request.
int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return -1;
}

// Resets the server side of the request's connection at once (RST, not FIN).
// httplib keeps the descriptor, so it is replaced by an unconnected socket
// rather than closed: httplib's own later close then cannot hit a reused number.
void resetConnection(const httplib::Request& request) {
    // Lists this process's descriptors by number; if the listing cannot be opened, nothing is
    // reset.
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        // The entries "." and ".." parse to 0 and are skipped along with the standard streams and
        // the listing's own descriptor.
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == ::dirfd(directory)) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        // Descriptors that are not connected sockets fail one of these calls and are passed over.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
            continue;
        }
        // The client under test runs in this process, so both ends of the loopback connection show
        // up here. With the server on 40000 and the client on 51000, the client's socket has local
        // port 51000 and peer 40000, so it is skipped.
        if (portOf(local) != request.local_port || portOf(peer) != request.remote_port) {
            continue;
        }
        // Linger on with a zero timeout makes the close below abort the connection with RST.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // dup2 onto fd closes the connected socket, which sends the reset, and leaves fd holding
        // the fresh socket. standIn then closes only its own copy.
        const FileDescriptor standIn(::socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (standIn.valid()) {
            ::dup2(standIn.get(), fd);
        }
        // Only the first matching descriptor is reset.
        break;
    }
    ::closedir(directory);
}

}  // namespace

// A missing header and an empty one both give an empty string; hasHeader tells them apart.
std::string RecordedRequest::header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

bool RecordedRequest::hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }

// Same rule as header(): use hasQuery to tell an absent parameter from an empty one.
std::string RecordedRequest::queryValue(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

bool RecordedRequest::hasQuery(const std::string& name) const { return query.find(name) != query.end(); }

FakeReply FakeReply::json(std::string body, int status) { return {status, std::move(body), "application/json", {}}; }

FakeReply FakeReply::error(int status) {
    return json("{\"error\":{\"message\":\"fake error\",\"code\":" + std::to_string(status) + "}}", status);
}

FakeReply FakeReply::malformedJson(int status) { return json("{\"id\": \"12", status); }

// Catch-all patterns send every method through serve. Methods that can carry a body also pass the
// content reader, so serve reads the body itself and can stop partway.
FakeServer::FakeServer() {
    const auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) { serve(request, response, &reader); };
    const auto withoutBody = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response, nullptr);
    };
    server_.Get(".*", withoutBody);
    server_.Options(".*", withoutBody);
    server_.Post(".*", withBody);
    server_.Put(".*", withBody);
    server_.Patch(".*", withBody);
    server_.Delete(".*", withBody);
    // Answers at once on a kept connection instead of after the client's delayed acknowledgement.
    server_.set_tcp_nodelay(true);
    // The system picks the port. The loop below waits until the listening thread runs, so url()
    // works as soon as construction ends.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// stopping_ is set and waiters are woken before stop(). This lets handlers held by a stall return;
// otherwise joining the worker threads would wait forever.
FakeServer::~FakeServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_.stop();
    thread_.join();
}

QByteArray FakeServer::base() const { return QByteArray("http://127.0.0.1:") + QByteArray::number(port_); }

QByteArray FakeServer::url(const std::string& pathAndQuery) const {
    return base() + QByteArray::fromStdString(pathAndQuery);
}

void FakeServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    // The handler it replaces goes with the parameter, after the lock: what it holds may take it.
    std::swap(routes_[routeKey(method, path)].handler, handler);
}

void FakeServer::reply(const std::string& method, const std::string& path, FakeReply reply) {
    on(method, path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

// Shared pointers make every copy of the handler advance one counter, and the mutex covers
// concurrent worker threads. Three replies and four requests give indices 0, 1, 2, 2.
void FakeServer::replySequence(const std::string& method, const std::string& path, std::vector<FakeReply> replies) {
    auto next = std::make_shared<std::size_t>(0);
    auto shared = std::make_shared<std::vector<FakeReply>>(std::move(replies));
    auto guard = std::make_shared<std::mutex>();
    on(method, path, [next, shared, guard](const RecordedRequest&) {
        std::lock_guard lock(*guard);
        const std::size_t index = std::min(*next, shared->size() - 1);
        ++*next;
        return shared->at(index);
    });
}

// Replaces any earlier fault. A missing route is created with no handler, so its requests still
// get the 404 reply.
void FakeServer::fault(const std::string& method, const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    routes_[routeKey(method, path)].fault = fault;
}

void FakeServer::clearFault(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_[routeKey(method, path)].fault.reset();
}

// Releases every request stalled before this call; requests that stall afterwards wait for the
// next release.
void FakeServer::releaseStalls() {
    {
        std::lock_guard lock(mutex_);
        ++stallGeneration_;
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> FakeServer::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<RecordedRequest> FakeServer::requests(const std::string& method, const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> matching;
    for (const auto& request : log_) {
        if (request.method == method && request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

// Counts every logged request, unmatched 404s included; clearRequests restarts the count at zero.
bool FakeServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
}

void FakeServer::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// A fault with times 0 stays until cleared. Otherwise each call uses up one: with times 1, the
// first call returns it and removes it.
std::optional<Fault> FakeServer::takeFault(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto route = routes_.find(key);
    if (route == routes_.end() || !route->second.fault) {
        return std::nullopt;
    }
    const Fault fault = *route->second.fault;
    if (fault.times > 0 && --route->second.fault->times == 0) {
        route->second.fault.reset();
    }
    return fault;
}

void FakeServer::record(const RecordedRequest& request) {
    {
        std::lock_guard lock(mutex_);
        log_.push_back(request);
    }
    changed_.notify_all();
}

void FakeServer::serve(const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader* reader) {
    // HEAD is answered by the GET route.
    const std::string method = request.method == "HEAD" ? std::string("GET") : request.method;
    const std::string key = routeKey(method, request.path);
    const std::optional<Fault> fault = takeFault(key);

    RecordedRequest recorded{request.method, request.path, request.target, request.params, request.headers, 0, {}};
    const bool dropsRequest = fault && fault->kind == Fault::Kind::dropRequest;
    const auto receive = [&](const char* data, std::size_t length) {
        recorded.body.append(data, length);
        // Returning false stops httplib reading. With afterBytes 64 KiB, the chunk that reaches
        // that total ends the read, so the recorded size is at least the limit.
        return !(dropsRequest && recorded.body.size() >= fault->afterBytes);
    };
    if (reader != nullptr && request.is_multipart_form_data()) {
        // Form parts are recorded one after another, without their boundaries.
        (*reader)([](const httplib::MultipartFormData&) { return true; }, receive);
    } else if (reader != nullptr) {
        (*reader)(receive);
    }
    recorded.bodySize = recorded.body.size();
    // A stall's generation is taken before the request shows in the log, so a
    // release sent on seeing the request cannot be missed.
    const bool stalls = fault && fault->kind == Fault::Kind::stall;
    std::uint64_t generation = 0;
    if (stalls) {
        std::lock_guard lock(mutex_);
        generation = stallGeneration_;
    }
    // Dropped and stalled requests are logged too, so tests can wait for them.
    record(recorded);

    if (dropsRequest) {
        resetConnection(request);
        return;
    }
    if (stalls) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || stallGeneration_ != generation; });
    }

    // The handler is copied under the lock and called outside it. A handler may therefore call
    // on() or requests() itself, and replacing the route meanwhile leaves the running copy intact.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (const auto route = routes_.find(key); route != routes_.end()) {
            handler = route->second.handler;
        }
    }
    FakeReply reply =
        handler ? handler(recorded) : FakeReply::json("{\"error\":\"no fake route for " + key + "\"}", 404);
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name, value);
    }
    // The full length is announced but only cut bytes are written. A 1000-byte body with
    // afterBytes 10 sends 10 bytes before the provider fails. The body is held by a shared pointer
    // because the provider runs after serve returns.
    if (fault && fault->kind == Fault::Kind::dropResponse) {
        auto body = std::make_shared<std::string>(std::move(reply.body));
        const std::size_t cut = std::min(fault->afterBytes, body->size());
        response.set_content_provider(body->size(), reply.contentType,
                                      [body, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset < cut) {
                                              sink.write(body->data() + offset, cut - offset);
                                          }
                                          return false;  // ends the connection short of the promised length
                                      });
        return;
    }
    response.set_content(reply.body, reply.contentType);
}

}  // namespace vellomar::testing
