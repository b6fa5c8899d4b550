#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vellomar {

bool LazyLibrary::load() {
    std::call_once(once_, [this] {
        // Local: the library's names must not stand in for anyone else's.
        handle_ = ::dlopen(fileName_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* reason = ::dlerror();
            failure_ = reason ? reason : std::string(fileName_) + ": cannot be opened";
            std::fprintf(stderr, "vellomar: %s\n", failure_.c_str());
        }
    });
    return handle_ != nullptr;
}

void* LazyLibrary::address(const char* name) {
    void* found = load() ? ::dlsym(handle_, name) : nullptr;
    if (!found) {
        // Only an installation that lost or replaced the library gets here.
        const char* reason = ::dlerror();
        std::fprintf(stderr, "vellomar: %s: cannot call %s (%s)\n", fileName_, name, reason ? reason : "not found");
        std::abort();
    }
    return found;
}

}  // namespace vellomar
