/*
 * Serves HTTP/1.1, or HTTPS when a certificate is set, from a forked child on an ephemeral
 * loopback port. The constructor binds, listens and forks; the child accepts in a loop and hands
 * each connection to a detached thread. Each thread reads a request head, counts the body while
 * keeping its start, passes both to the handler and writes the reply, then loops for the next
 * request on the same connection. The parent only keeps the base URL and the child's pid, which
 * the destructor kills.
 */
#include "bench_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace vellomar::bench {
namespace {

constexpr std::size_t blockBytes = 1024 * 1024;
// The most of a body kept in bodyStart. Bytes beyond it are only counted.
constexpr std::size_t keptBodyBytes = 64 * 1024;

// A plain or TLS connection read and written in whole blocks.
class Connection {
public:
    // The TLS handshake happens here. When it fails, ok() is false but the socket is still closed
    // by the destructor.
    Connection(int socket, SSL_CTX* tls) : socket_(socket) {
        if (tls != nullptr) {
            ssl_ = SSL_new(tls);
            SSL_set_fd(ssl_, socket_);
            if (SSL_accept(ssl_) != 1) {
                SSL_free(ssl_);
                ssl_ = nullptr;
                ok_ = false;
            }
        }
    }
    ~Connection() {
        if (ssl_ != nullptr) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::close(socket_);
    }

    bool ok() const { return ok_; }

    // In both modes, 0 or less means the end of the connection or an error. Callers stop serving
    // on either.
    long read(char* buffer, std::size_t capacity) {
        if (ssl_ != nullptr) {
            return SSL_read(ssl_, buffer, static_cast<int>(capacity));
        }
        return ::read(socket_, buffer, capacity);
    }

    // Loops because a single write may take only part of the bytes.
    bool writeAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const long wrote = ssl_ != nullptr
                                   ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
                                   : ::write(socket_, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }

private:
    int socket_;
    SSL* ssl_ = nullptr;
    bool ok_ = true;
};

// Works on a lowercased copy so header names match in any case. The leading "\r\n" makes the match
// start at a header line, never in the request line. The offset 17 skips that whole prefix, and
// strtoll skips the spaces after the colon. A head without the header means a body of 0 bytes.
std::int64_t contentLength(std::string head) {
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    if (head.find("\r\ntransfer-encoding:") != std::string::npos) {
        std::fprintf(stderr, "bench server: chunked bodies are not handled\n");
        std::_Exit(3);
    }
    const auto at = head.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoll(head.c_str() + at + 17, nullptr, 10);
}

void serve(int socket, SSL_CTX* tls, const BenchServer::Handler& handler, const std::string& base,
           std::chrono::milliseconds delay) {
    // The delay comes before the handshake, so it holds both plain and TLS connections before
    // their first byte.
    std::this_thread::sleep_for(delay);
    Connection connection(socket, tls);
    if (!connection.ok()) return;
    std::vector<char> block(blockBytes);
    std::string pending;
    while (true) {
        std::size_t headEnd;
        // pending can already hold a following request's bytes from the previous read, so it is
        // searched before reading again.
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            const long got = connection.read(block.data(), block.size());
            if (got <= 0) return;
            pending.append(block.data(), static_cast<std::size_t>(got));
        }
        // The head keeps the last header line's CRLF, and the erase also drops the blank line.
        const std::string head = pending.substr(0, headEnd + 2);
        pending.erase(0, headEnd + 4);
        ServedRequest request;
        const auto firstSpace = head.find(' ');
        request.method = head.substr(0, firstSpace);
        // Uses the text between the first two spaces. For "POST /up?x=1 HTTP/1.1" the method is
        // POST and the target is /up?x=1.
        request.target = head.substr(firstSpace + 1, head.find(' ', firstSpace + 1) - firstSpace - 1);
        const std::int64_t length = contentLength(head);

        // The body: what is already buffered, then whole blocks straight from the connection.
        const auto keep = [&](const char* data, std::size_t size) {
            if (request.bodyStart.size() < keptBodyBytes) {
                request.bodyStart.append(data, std::min(size, keptBodyBytes - request.bodyStart.size()));
            }
        };
        // Buffered bytes beyond Content-Length stay in pending as the start of the next request.
        const auto buffered = static_cast<std::size_t>(std::min<std::int64_t>(length, pending.size()));
        keep(pending.data(), buffered);
        pending.erase(0, buffered);
        request.bodyBytes = static_cast<std::int64_t>(buffered);
        while (request.bodyBytes < length) {
            // Asking for no more than the rest of the body keeps the next request's bytes out of
            // this one.
            const auto wanted =
                static_cast<std::size_t>(std::min<std::int64_t>(length - request.bodyBytes, blockBytes));
            const long got = connection.read(block.data(), wanted);
            if (got <= 0) return;
            keep(block.data(), static_cast<std::size_t>(got));
            request.bodyBytes += got;
        }

        const ServedReply reply = handler(request, base);
        // The Content-Length lets the client keep the connection alive. The handler's headers go
        // before the blank line, so each must end in CRLF.
        const std::string answer = "HTTP/1.1 " + std::to_string(reply.status) +
                                   " Bench\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                   "\r\nContent-Type: application/json\r\n" + reply.headers + "\r\n" + reply.body;
        if (!connection.writeAll(answer)) return;
    }
}

// Runs only in the child and never returns. The TLS context is built once here and shared by every
// connection's thread.
[[noreturn]] void run(int listener, const BenchServer::Handler& handler, const BenchServer::Options& options,
                      const std::string& base) {
    SSL_CTX* tls = nullptr;
    if (!options.certificateFile.empty()) {
        tls = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(tls, options.certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tls, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            ERR_print_errors_fp(stderr);
            std::_Exit(3);
        }
    }
    while (true) {
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is retried instead of ending the server.
        if (socket < 0) continue;
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The handler is captured by reference, which holds because this frame never returns.
        std::thread([=, &handler] { serve(socket, tls, handler, base, options.connectionDelay); }).detach();
    }
}

}  // namespace

// The zeroed port lets the kernel pick a free one, which getsockname then reads back into address
// for base_.
BenchServer::BenchServer(Handler handler, Options options) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listener, 64) != 0) {
        std::perror("bench server");
        std::exit(2);
    }
    // base_ is built before the fork, so the child passes the same base to every handler call.
    base_ = std::string(options.certificateFile.empty() ? "http" : "https") +
            "://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    child_ = ::fork();
    if (child_ == 0) {
        run(listener, handler, options, base_);
    }
    ::close(listener);
}

// A failed fork leaves child_ at -1, so there is nothing to kill. waitpid reaps the killed child.
BenchServer::~BenchServer() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
}

}  // namespace vellomar::bench
