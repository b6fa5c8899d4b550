#pragma once

#include "relay/relay_config.h"
#include "relay/relay_storage.h"
#include "relay/sign_in_codes.h"

#include <httplib.h>

#include <functional>
#include <string>

namespace vellomar {

// The relay: multipart uploads into its storage folder, public fetch of the
// stored files (with byte ranges), deletion, and the Meta sign-in callbacks
// with the polls that hand their codes to the app. Every call but the public
// fetch and the callbacks needs the bearer token.
class RelayServer {
public:
    // Throws std::runtime_error (or a filesystem error) when it cannot start.
    explicit RelayServer(RelayConfig config);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // False when the address cannot be bound.
    bool bind();
    int port() const { return port_; }
    const std::string& publicUrl() const { return publicUrl_; }
    // Serves until stop(); call bind() first.
    bool listen();
    bool isRunning() const { return server_.is_running(); }
    void stop();

    // One line per request: method, path (never the query, which may carry a code) and status.
    void setLogger(std::function<void(const std::string&)> log);

private:
    void installRoutes();
    bool authorised(const httplib::Request& request, httplib::Response& response) const;
    void uploadInit(const httplib::Request& request, httplib::Response& response);
    void uploadPart(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader);
    void uploadComplete(const httplib::Request& request, httplib::Response& response);
    void uploadAbort(const httplib::Request& request, httplib::Response& response);
    void fetchFile(const httplib::Request& request, httplib::Response& response);
    void deleteFile(const httplib::Request& request, httplib::Response& response);
    void signInCallback(const httplib::Request& request, httplib::Response& response);
    void signInPoll(const httplib::Request& request, httplib::Response& response);

    RelayConfig config_;
    std::string expectedAuthorization_;
    RelayStorage storage_;
    SignInCodes codes_;
    httplib::Server server_;
    int port_ = 0;
    std::string publicUrl_;
};

}  // namespace vellomar
