#pragma once

#include "platform/http/http_request.h"
#include "platform/http/network_error.h"

#include <memory>

namespace vellomar {

class ConnectionPool;

// The one HTTP client of the program, over libcurl. Blocking: call it from a
// worker thread. Every wait inside it ends early when the request's stop token
// is triggered. A client and its copies share one pool: connections, TLS
// sessions and DNS answers are kept for their following requests, whichever
// thread sends them. The program makes one client and hands copies of it out.
class HttpClient {
public:
    // A client with a new, empty pool.
    HttpClient();
    // Trusts the certificate authorities in this PEM file instead of the
    // system's, for servers of our own such as a local test server. The peer
    // and its name are still verified.
    explicit HttpClient(QByteArray certificateAuthoritiesFile);

    // Opens libcurl and sets it up, once; false when it cannot be opened. send()
    // does it at the first request, so a run that sends none never loads libcurl.
    static bool globalInit();

    // The buffer request bodies are read into. Four times libcurl's default: a
    // large body takes a quarter of the reads and sends.
    static constexpr long defaultUploadBufferBytes = 256L * 1024L;

    // This client, reading request bodies through a buffer of `bytes` instead.
    // The benchmarks use libcurl's default (64 KiB) to show what the size gives.
    HttpClient withUploadBufferBytes(long bytes) const {
        HttpClient client = *this;
        client.uploadBufferBytes_ = bytes;
        return client;
    }

    // Closes the connections this client's pool keeps open that no request is using now.
    void closeIdleConnections() const;

    // Throws NetworkError when no HTTP answer arrived. Any HTTP status is an answer.
    HttpResponse send(const HttpRequest& request) const;

private:
    // Shared, so the pool outlives every copy that may still be sending on another thread.
    std::shared_ptr<ConnectionPool> pool_;
    QByteArray certificateAuthorities_;
    long uploadBufferBytes_ = defaultUploadBufferBytes;
};

}  // namespace vellomar
