/*
 * Runs a hand-written HTTP/1.1 server for connection-reuse tests. An acceptor thread starts one
 * worker per connection. Each worker splits the byte stream into requests using the blank line and
 * Content-Length, and takes the next script action by request count across all connections.
 * Counters, the open-descriptor list and stopping_ share mutex_, and changed_ announces each
 * request and each ended connection. The destructor shuts down the listener and the open sockets
 * so that blocked accept and read calls return, then joins every thread.
 */
#pragma once

#include "fakes/loopback_listener.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellomar::testing {

// An HTTP/1.1 server on 127.0.0.1 that keeps each connection open between
// requests and counts the connections it accepts. A script says what it does
// with each request, in order of arrival; past its end it answers.
class KeepAliveServer {
public:
    enum class Action {
        answer,              // 200 "ok"; the connection stays open
        answerThenClose,     // 200 "ok", then closes without announcing it
        closeWithoutAnswer,  // reads the request whole, then closes
        hold,                // reads the request whole and never answers
    };

    // listenOnLoopback fills port_ before the acceptor starts, so url() is valid once construction
    // ends.
    explicit KeepAliveServer(std::vector<Action> script = {}) : script_(std::move(script)) {
        listener_ = listenOnLoopback(16, port_);
        acceptor_ = std::thread([this] { acceptAll(); });
    }

    // The acceptor is joined before the workers are walked, so workers_ cannot grow during that
    // loop.
    ~KeepAliveServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (const int connection : open_) {
                ::shutdown(connection, SHUT_RDWR);
            }
        }
        changed_.notify_all();
        ::shutdown(listener_.get(), SHUT_RDWR);
        acceptor_.join();
        for (auto& worker : workers_) {
            worker.join();
        }
    }

    KeepAliveServer(const KeepAliveServer&) = delete;
    KeepAliveServer& operator=(const KeepAliveServer&) = delete;

    QByteArray url(const char* path) const {
        return QByteArray("http://127.0.0.1:") + QByteArray::number(port_) + path;
    }

    int connections() const {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // True once at least this many requests arrived and this many connections were closed by the server.
    bool waitUntil(int requests, int closed, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return requests_ >= requests && closed_ >= closed; });
    }

private:
    void acceptAll() {
        while (true) {
            FileDescriptor connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.valid()) {
                return;
            }
            std::lock_guard lock(mutex_);
            // A connection accepted after the destructor walked open_ would never be shut down, so
            // it is closed here unserved.
            if (stopping_) {
                return;
            }
            ++accepted_;
            open_.push_back(connection.get());
            // mutable lets serve take the moved descriptor by reference and reset it in finish.
            workers_.emplace_back([this, connection = std::move(connection)]() mutable { serve(connection); });
        }
    }

    // Lowercasing matches any capitalisation. 17 is the length of "\r\ncontent-length:", strtoull
    // skips the spaces after it, and a missing header gives 0.
    static std::size_t contentLength(std::string head) {
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto at = head.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 17, nullptr, 10);
    }

    void serve(FileDescriptor& connection) {
        std::string pending;
        std::vector<char> block(256 * 1024);
        const auto readMore = [&] {
            const ssize_t got = ::read(connection.get(), block.data(), block.size());
            if (got > 0) pending.append(block.data(), static_cast<std::size_t>(got));
            return got > 0;
        };
        while (true) {
            std::size_t headEnd;
            while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
                if (!readMore()) return finish(connection);
            }
            // If the head ends at offset 96 with Content-Length 5, then whole = 96 + 4 + 5 = 105
            // bytes.
            const std::size_t whole = headEnd + 4 + contentLength(pending.substr(0, headEnd + 2));
            while (pending.size() < whole) {
                if (!readMore()) return finish(connection);
            }
            // Only this request is removed; bytes of a pipelined next request stay pending.
            pending.erase(0, whole);
            Action action = Action::answer;
            {
                std::lock_guard lock(mutex_);
                // The index counts requests across all connections, so the script follows
                // server-wide arrival order; past its end, requests are answered.
                const auto index = static_cast<std::size_t>(requests_++);
                if (index < script_.size()) action = script_[index];
            }
            changed_.notify_all();
            if (action == Action::closeWithoutAnswer) {
                return finish(connection);
            }
            // A held request waits only for shutdown, so the client closing meanwhile goes
            // unnoticed until then.
            if (action == Action::hold) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_; });
                lock.unlock();
                return finish(connection);
            }
            static constexpr char reply[] =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
            // sizeof reply - 1 leaves out the terminating NUL; a short or failed write also ends
            // the connection.
            if (::write(connection.get(), reply, sizeof reply - 1) != sizeof reply - 1 ||
                action == Action::answerThenClose) {
                return finish(connection);
            }
        }
    }

    // Closed under the lock, so the destructor never shuts down a number reused since.
    void finish(FileDescriptor& connection) {
        {
            std::lock_guard lock(mutex_);
            // Counts every ended connection, whether the client closed it, a read failed or the
            // script closed it.
            open_.erase(std::find(open_.begin(), open_.end(), connection.get()));
            connection.reset();
            ++closed_;
        }
        changed_.notify_all();
    }

    const std::vector<Action> script_;
    FileDescriptor listener_;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // Raw numbers of connections still being served, which the destructor shuts down.
    std::vector<int> open_;
    int accepted_ = 0;
    int requests_ = 0;
    int closed_ = 0;
    bool stopping_ = false;
};

}  // namespace vellomar::testing
