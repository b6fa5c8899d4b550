#pragma once

#include "platform/http/http_request.h"
#include "platform/http/network_error.h"

namespace vellomar {

// The one HTTP client of the program, over libcurl. Blocking: call it from a
// worker thread. Every wait inside it ends early when the request's stop token
// is triggered.
class HttpClient {
public:
    // Call once from main() before any thread starts; send() also makes sure of it.
    static void globalInit();

    // Throws NetworkError when no HTTP answer arrived. Any HTTP status is an answer.
    HttpResponse send(const HttpRequest& request) const;
};

}  // namespace vellomar
