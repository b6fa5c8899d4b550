#include "relay/connection_registry.h"

#include <vector>

namespace vellomar {

std::uint64_t ConnectionRegistry::admit(const std::shared_ptr<ClosableConnection>& connection) {
    std::shared_ptr<ClosableConnection> victim;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (open_.size() >= capacity_) {
            auto chosen = open_.end();
            ConnectionStage lowest = ConnectionStage::trusted;
            // Ids grow with age, so the first of a stage is its oldest.
            for (auto entry = open_.begin(); entry != open_.end(); ++entry) {
                const auto held = entry->second.lock();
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

void ConnectionRegistry::closeAll() {
    std::vector<std::shared_ptr<ClosableConnection>> all;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, weak] : open_) {
            if (auto held = weak.lock()) all.push_back(std::move(held));
        }
    }
    for (const auto& connection : all) {
        connection->close();
    }
}

std::size_t ConnectionRegistry::size() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

std::size_t ConnectionRegistry::countAt(ConnectionStage stage) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& [id, weak] : open_) {
        const auto held = weak.lock();
        if (held && held->stage() == stage) ++count;
    }
    return count;
}

}  // namespace vellomar
