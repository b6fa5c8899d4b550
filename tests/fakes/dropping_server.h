#pragma once

#include "fakes/loopback_listener.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vellomar::testing {

// Accepts connections on 127.0.0.1 and cuts each one (a reset) after reading
// `bytesBeforeDrop` bytes: a connection lost in the middle of a request. With
// AtLimit::hold it stops reading there instead and never answers: a transfer
// that stalls in the middle of its body.
class DroppingServer {
public:
    enum class AtLimit { reset, hold };

    explicit DroppingServer(std::size_t bytesBeforeDrop, AtLimit atLimit = AtLimit::reset)
        : limit_(bytesBeforeDrop), atLimit_(atLimit) {
        listener_ = listenOnLoopback(8, port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~DroppingServer() {
        stopping_ = true;
        ::shutdown(listener_.get(), SHUT_RDWR);
        thread_.join();
    }

    QByteArray url(const char* path) const {
        return QByteArray("http://127.0.0.1:") + QByteArray::number(port_) + path;
    }
    // Bytes read so far, over all connections.
    std::size_t received() const { return received_; }

private:
    void serve() {
        while (!stopping_) {
            const FileDescriptor connection(::accept(listener_.get(), nullptr, nullptr));
            if (!connection.valid()) {
                return;
            }
            std::size_t seen = 0;
            char buffer[16384];
            while (seen < limit_) {
                const ssize_t got = ::read(connection.get(), buffer, sizeof buffer);
                if (got <= 0) break;
                seen += static_cast<std::size_t>(got);
                received_ += static_cast<std::size_t>(got);
            }
            if (atLimit_ == AtLimit::hold) {
                while (!stopping_) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                return;
            }
            linger reset{1, 0};
            ::setsockopt(connection.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
    }

    std::size_t limit_;
    AtLimit atLimit_;
    FileDescriptor listener_;
    int port_ = 0;
    std::atomic<std::size_t> received_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A loopback port that nothing listens on.
inline int unusedLoopbackPort() {
    const FileDescriptor probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace vellomar::testing
