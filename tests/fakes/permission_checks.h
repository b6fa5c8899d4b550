#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vellomar::testing {

// File permissions as an ordinary user meets them, also when the tests run as
// root: for its lifetime the calling thread gives up the two capabilities that
// let root read and write past a file's mode. Threads it starts meanwhile
// inherit that. Without root it does nothing.
class PermissionChecks {
public:
    PermissionChecks() {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionChecks() {
        if (dropped_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

}  // namespace vellomar::testing
