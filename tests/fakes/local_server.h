#pragma once

#include <httplib.h>

#include <QByteArray>

#include <chrono>
#include <thread>

namespace vellomar::testing {

// A cpp-httplib server on an ephemeral 127.0.0.1 port, running on its own
// thread from construction until destruction.
class LocalServer {
public:
    LocalServer() {
        // Answers at once on a kept connection instead of after the client's delayed acknowledgement.
        server.set_tcp_nodelay(true);
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LocalServer() {
        server.stop();
        thread_.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>", the base address tests hand to the code under test.
    QByteArray base() const { return QByteArray("http://127.0.0.1:") + QByteArray::number(port_); }
    QByteArray url(const char* path) const { return base() + path; }

    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace vellomar::testing
