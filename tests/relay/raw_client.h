#pragma once

#include "platform/file_descriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace vellomar::testing {

// A bare TCP client on 127.0.0.1, for requests no HTTP library would send.
class RawClient {
public:
    // `receiveBuffer`: a small window from the start, for a reader that reads slowly but does read
    // (shrinking it later makes the kernel hold back for seconds once the reader reads again).
    explicit RawClient(int port, int receiveBuffer = 0) {
        fd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (receiveBuffer > 0) {
            ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // A small receive buffer, so that a reader that never reads is felt soon.
    void shrinkReceiveBuffer() {
        const int size = 4096;
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Everything until the server closes, or until the limit passes.
    std::string readUntilClosed(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        closed_ = false;
        return readWhile([](const std::string&) { return true; }, limit);
    }
    // What arrives until it contains `marker` (or the limit passes).
    std::string readUntil(const std::string& marker, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // Each search starts where the last one could not have missed the marker: long answers come in small reads.
        std::size_t from = 0;
        return readWhile(
            [&](const std::string& all) {
                const bool missing = all.find(marker, from) == std::string::npos;
                from = all.size() >= marker.size() ? all.size() - marker.size() + 1 : 0;
                return missing;
            },
            limit);
    }
    // True once the server closed the connection (after a read saw it).
    bool closedByServer() const { return closed_; }

private:
    // Reads while `more` holds for what has arrived, until the server closes or the limit passes.
    template <typename More>
    std::string readWhile(More more, std::chrono::milliseconds limit) {
        std::string all;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (more(all) && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fd_.get(), POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (::poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) continue;
            char chunk[65536];
            const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            all.append(chunk, static_cast<std::size_t>(n));
        }
        return all;
    }

    FileDescriptor fd_;
    bool connected_ = false;
    bool closed_ = false;
};

// The status number of a raw answer, 0 when it is not an HTTP/1.1 status line.
inline int statusOf(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

}  // namespace vellomar::testing
