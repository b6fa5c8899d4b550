#pragma once

#include <atomic>
#include <cstddef>

namespace vellomar {

// The few connections at a time that may keep a large part of their answer in
// the kernel: a reader that fast is woken far less often, and a crowd that
// reads fast for a moment and then stops can pin no more than these few.
class FastLane {
public:
    explicit FastLane(std::size_t seats) : seats_(seats) {}

    bool take() {
        std::size_t taken = taken_.load();
        while (taken < seats_) {
            if (taken_.compare_exchange_weak(taken, taken + 1)) return true;
        }
        return false;
    }
    void give() { taken_.fetch_sub(1); }

private:
    const std::size_t seats_;
    std::atomic<std::size_t> taken_{0};
};

}  // namespace vellomar
