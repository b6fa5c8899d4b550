#include "relay/part_memory.h"

#include <algorithm>
#include <vector>

namespace vellomar {

bool PartMemory::take(std::size_t bytes, std::function<void()> resume) {
    std::lock_guard lock(mutex_);
    // First come, first served: a newcomer never passes a part already waiting.
    if (waiting_.empty() && used_ + bytes <= capacity_) {
        used_ += bytes;
        peak_ = std::max(peak_, used_);
        return true;
    }
    waiting_.emplace_back(bytes, std::move(resume));
    return false;
}

void PartMemory::give(std::size_t bytes) {
    std::vector<std::function<void()>> resumed;
    {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
        while (!waiting_.empty() && used_ + waiting_.front().first <= capacity_) {
            used_ += waiting_.front().first;
            resumed.push_back(std::move(waiting_.front().second));
            waiting_.pop_front();
        }
        peak_ = std::max(peak_, used_);
    }
    for (const auto& resume : resumed) {
        resume();
    }
}

void PartMemory::dropWaiting() {
    std::deque<std::pair<std::size_t, std::function<void()>>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(waiting_);
    }
    // Destroyed here, after the lock: a waiting part's connection may go with it.
}

std::size_t PartMemory::peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

}  // namespace vellomar
