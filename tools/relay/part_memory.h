#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace vellomar {

// The memory all part bodies may take at once. A read takes its bytes before it
// reads and gives them back once they are on disk; when none are left, the part
// waits in line, its bytes in the kernel meanwhile, instead of growing the process.
class PartMemory {
public:
    explicit PartMemory(std::size_t bytes) : capacity_(bytes) {}

    // True when taken at once. Otherwise `resume` is called, from the thread that gives
    // room back, once the bytes were taken for it; it must not block.
    bool take(std::size_t bytes, std::function<void()> resume);
    void give(std::size_t bytes);
    // Lets go of every part still waiting, without resuming it; for the server's
    // shutdown, while what the waiting parts hold can still be freed.
    void dropWaiting();
    std::size_t capacity() const { return capacity_; }
    // The most ever taken at once.
    std::size_t peak() const;

private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::size_t used_ = 0;
    std::size_t peak_ = 0;
    std::deque<std::pair<std::size_t, std::function<void()>>> waiting_;
};

}  // namespace vellomar
