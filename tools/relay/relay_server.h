#pragma once

#include "relay/connection_registry.h"
#include "relay/part_memory.h"
#include "relay/relay_config.h"
#include "relay/relay_connection.h"
#include "relay/relay_storage.h"
#include "relay/seats.h"
#include "relay/sign_in_codes.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace vellomar {

// The relay: multipart uploads into its storage folder, public fetch of the
// stored files (with byte ranges), deletion, and the Meta sign-in callbacks
// with the polls that hand their codes to the app. Every call but the public
// fetch and the callbacks needs the bearer token, checked before any body is read.
class RelayServer : private RequestHandler {
public:
    // Throws std::runtime_error (or a filesystem error) when it cannot start.
    explicit RelayServer(RelayConfig config, std::function<RelayStorage::Clock::time_point()> now = {});
    ~RelayServer() override;
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // False when the address cannot be bound (bindError() says why), such as when another server holds it.
    [[nodiscard]] bool bind();
    const std::string& bindError() const { return bindError_; }
    int port() const { return port_; }
    const std::string& publicUrl() const { return publicUrl_; }
    // Serves until stop(); call bind() first.
    bool listen();
    bool isRunning() const { return running_; }
    // Safe from any thread, a signal waiter included.
    void stop();

    // One line per request: method, path (never the query, which may carry a code; bytes other than
    // printable ASCII escaped) and status, or "timeout" or "dropped" when it ended unanswered.
    void setLogger(std::function<void(const std::string&)> log);

    std::size_t openConnections() const { return registry_.size(); }
    std::size_t connectionsAt(ConnectionStage stage) const { return registry_.countAt(stage); }
    std::size_t fastReaders() const { return fastLane_.taken(); }
    const PartMemory& partMemory() const { return partMemory_; }
    RelayStorage& storage() { return storage_; }

private:
    Plan plan(const RequestHead& head) override;
    void served(const RequestHead& head, int status) override;
    void unanswered(const RequestHead& head, bool timedOut) override;
    void runAside(std::function<void()> work) override;
    void log(const RequestHead& head, const std::string& outcome);

    void accept();
    void scheduleSweep();
    bool authorised(const RequestHead& head) const;
    Plan uploadInit();
    Plan uploadPart(const RequestHead& head, const std::string& query);
    // Token requests but polls hold one of a limited number of seats while they are served.
    Plan withUploadSeat(const std::function<Plan()>& serve);
    Plan uploadComplete();
    Plan uploadAbort();
    Reply fetchFile(const RequestHead& head, const std::string& key);
    Reply deleteFile(const std::string& key);
    Reply signInCallback(const std::string& platform, const std::string& query);
    Reply signInPoll(const std::string& platform, const std::string& query);

    RelayConfig config_;
    std::string expectedAuthorization_;
    RelayStorage storage_;
    SignInCodes codes_;
    ConnectionRegistry registry_;
    // The few connections at a time that may keep a large part of a file answer in the kernel:
    // a reader that fast is woken far less often, and a crowd that reads fast for a moment and
    // then stops can pin no more than these few.
    Seats fastLane_;
    // So that uploads cannot take the connections that sign-in callbacks and polls need.
    Seats uploadSeats_;
    PartMemory partMemory_;
    std::mutex logMutex_;
    std::function<void(const std::string&)> log_;
    int port_ = 0;
    std::string publicUrl_;
    std::string bindError_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
    // Last, so that the handlers it still holds go before everything they use.
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer sweepTimer_;
    boost::asio::steady_timer acceptPause_;
    // Completions wait on the disk here, never on a thread that serves connections. Joined first:
    // what it runs uses everything above.
    boost::asio::thread_pool aside_;
};

}  // namespace vellomar
