#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vellomar::bench {

// One request as the bench server saw it. Bodies are counted and thrown away;
// only their first bytes are kept, for the small JSON requests.
struct ServedRequest {
    std::string method;
    std::string target;
    std::int64_t bodyBytes = 0;
    std::string bodyStart;
};

struct ServedReply {
    int status = 200;
    std::string headers;  // extra header lines, each ending in "\r\n"
    std::string body;
};

// A keep-alive HTTP/1.1 server on 127.0.0.1 in a child process of its own, so
// its buffers count towards neither sender. It reads in large blocks, so the
// senders and not the server set the pace. With a certificate it speaks TLS;
// a connection delay holds each new connection before its first byte, as a
// network round trip would.
class BenchServer {
public:
    using Handler = std::function<ServedReply(const ServedRequest&, const std::string& base)>;

    struct Options {
        std::string certificateFile;  // PEM; empty for plain HTTP
        std::string keyFile;
        std::chrono::milliseconds connectionDelay{0};
    };

    // Forks: call before the process starts any thread.
    BenchServer(Handler handler, Options options);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    const std::string& base() const { return base_; }

private:
    pid_t child_ = -1;
    std::string base_;
};

}  // namespace vellomar::bench
