#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace vellomar {

// A fixed number of seats, taken and given back from any thread.
class Seats {
public:
    explicit Seats(std::size_t seats) : seats_(seats) {}

    bool take() {
        std::size_t taken = taken_.load();
        while (taken < seats_) {
            if (taken_.compare_exchange_weak(taken, taken + 1)) return true;
        }
        return false;
    }
    void give() { taken_.fetch_sub(1); }
    std::size_t taken() const { return taken_.load(); }

    // A seat given back when the last copy of the handle goes; empty when none is free.
    std::shared_ptr<void> hold() {
        if (!take()) return nullptr;
        return std::shared_ptr<void>(static_cast<void*>(this), [](void* seats) { static_cast<Seats*>(seats)->give(); });
    }

private:
    const std::size_t seats_;
    std::atomic<std::size_t> taken_{0};
};

}  // namespace vellomar
