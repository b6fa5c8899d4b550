#pragma once

#include <mutex>
#include <string>

namespace vellomar {

// A system library the program does not link but opens at its first call, so
// that starting the program loads neither it nor the many libraries it pulls
// in. The functions the program calls are defined by small stubs of our own
// that forward to the library's (see VELLOMAR_FORWARD_TO). Safe from any thread.
class LazyLibrary {
public:
    // fileName: the library's versioned name, as the dynamic loader finds it ("libcurl.so.4").
    explicit LazyLibrary(const char* fileName) : fileName_(fileName) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library the first time; false when it cannot be opened (not
    // tried again, and said once on standard error).
    bool load();
    // Why it could not be opened, as the dynamic loader says it ("libcurl.so.4:
    // cannot open shared object file: …"); empty once it is open.
    const std::string& failure() const { return failure_; }

    // The library's own function of that name. Callers make sure load() succeeded
    // first; a library that cannot be opened or lacks the name ends the program with a message.
    template <typename Function>
    Function* function(const char* name) {
        return reinterpret_cast<Function*>(address(name));
    }

private:
    void* address(const char* name);

    const char* fileName_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string failure_;
};

}  // namespace vellomar

// Inside a stub named like the library's function: `real` is the library's own, looked up once.
#define VELLOMAR_FORWARD_TO(library, name) static auto* const real = (library).function<decltype(::name)>(#name)
