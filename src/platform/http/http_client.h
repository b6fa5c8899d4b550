#pragma once

#include "platform/http/http_request.h"
#include "platform/http/network_error.h"

namespace vellomar {

// The one HTTP client of the program, over libcurl. Blocking: call it from a
// worker thread. Every wait inside it ends early when the request's stop token
// is triggered. Connections, TLS sessions and DNS answers are kept for the
// following requests of the process, whichever thread sends them.
class HttpClient {
public:
    HttpClient() = default;
    // Trusts the certificate authorities in this PEM file instead of the
    // system's, for servers of our own such as a local test server. The peer
    // and its name are still verified.
    explicit HttpClient(QByteArray certificateAuthoritiesFile)
        : certificateAuthorities_(std::move(certificateAuthoritiesFile)) {}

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

    // Closes the connections kept open for reuse that no request is using now.
    static void closeIdleConnections();

    // Throws NetworkError when no HTTP answer arrived. Any HTTP status is an answer.
    HttpResponse send(const HttpRequest& request) const;

private:
    QByteArray certificateAuthorities_;
    long uploadBufferBytes_ = defaultUploadBufferBytes;
};

}  // namespace vellomar
