#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vellomar {

// How much a connection is worth keeping when room is needed, least first. A
// connection that once carried the token ranks above every stranger's even
// while it waits for its next request: it is the app's keep-alive connection.
enum class ConnectionStage : int { idle = 0, readingHeaders = 1, answering = 2, authenticated = 3, trusted = 4 };

// Something the registry can close from any thread.
class ClosableConnection {
public:
    virtual ~ClosableConnection() = default;
    virtual void close() = 0;
    ConnectionStage stage() const { return stage_.load(); }

protected:
    std::atomic<ConnectionStage> stage_{ConnectionStage::idle};
};

// The open connections, capped: a newcomer over the cap closes the oldest of
// the least valuable ones (idle, then still sending headers, then answered
// without the token, then authenticated but between requests), and is itself
// refused when all the others are serving a request that carried the token.
class ConnectionRegistry {
public:
    explicit ConnectionRegistry(std::size_t capacity) : capacity_(capacity) {}

    // The newcomer's id; 0 when it must be refused.
    std::uint64_t admit(const std::shared_ptr<ClosableConnection>& connection);
    void remove(std::uint64_t id);
    void closeAll();
    std::size_t size() const;
    // How many open connections are at this stage now.
    std::size_t countAt(ConnectionStage stage) const;

private:
    // Copies of the live ones, taken under the lock and let go by the caller after it.
    std::vector<std::shared_ptr<ClosableConnection>> openConnections() const;

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::weak_ptr<ClosableConnection>> open_;
    std::uint64_t last_ = 0;
};

}  // namespace vellomar
