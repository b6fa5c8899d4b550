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

    // Call once from main() before any thread starts; send() also makes sure of it.
    static void globalInit();

    // The buffer request bodies are read into: 256 KiB unless set. The
    // benchmarks set libcurl's default (64 KiB) to show what the size gives.
    static void setUploadBufferBytes(long bytes);

    // Closes the connections kept open for reuse that no request is using now.
    static void closeIdleConnections();

    // Throws NetworkError when no HTTP answer arrived. Any HTTP status is an answer.
    HttpResponse send(const HttpRequest& request) const;

private:
    QByteArray certificateAuthorities_;
};

}  // namespace vellomar
