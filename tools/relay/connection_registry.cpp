#include "relay/connection_registry.h"

namespace vellomar {

// Every copy a scan takes is let go only after the lock: a connection whose other
// owners went meanwhile is destroyed by the scan's copy, and its destructor leaves
// the registry, which takes the lock again.

std::uint64_t ConnectionRegistry::admit(const std::shared_ptr<ClosableConnection>& connection) {
    std::vector<std::shared_ptr<ClosableConnection>> scanned;
    ClosableConnection* victim = nullptr;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (open_.size() >= capacity_) {
            scanned.reserve(open_.size());
            auto chosen = open_.end();
            ConnectionStage lowest = ConnectionStage::trusted;
            // Ids grow with age, so the first of a stage is its oldest.
            for (auto entry = open_.begin(); entry != open_.end(); ++entry) {
                scanned.push_back(entry->second.lock());
                ClosableConnection* held = scanned.back().get();
                const ConnectionStage stage = held ? held->stage() : ConnectionStage::idle;
                if (stage < lowest) {
                    lowest = stage;
                    chosen = entry;
                    victim = held;
                    if (stage == ConnectionStage::idle) break;
                }
            }
            if (chosen == open_.end()) {
                return 0;
            }
            open_.erase(chosen);
        }
        id = ++last_;
        open_.emplace(id, connection);
    }
    if (victim) {
        victim->close();
    }
    return id;
}

void ConnectionRegistry::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    open_.erase(id);
}

std::vector<std::shared_ptr<ClosableConnection>> ConnectionRegistry::openConnections() const {
    std::vector<std::shared_ptr<ClosableConnection>> open;
    std::lock_guard lock(mutex_);
    open.reserve(open_.size());
    for (const auto& [id, weak] : open_) {
        if (auto held = weak.lock()) open.push_back(std::move(held));
    }
    return open;
}

void ConnectionRegistry::closeAll() {
    for (const auto& connection : openConnections()) {
        connection->close();
    }
}

std::size_t ConnectionRegistry::size() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

std::size_t ConnectionRegistry::countAt(ConnectionStage stage) const {
    std::size_t count = 0;
    for (const auto& connection : openConnections()) {
        if (connection->stage() == stage) ++count;
    }
    return count;
}

}  // namespace vellomar
