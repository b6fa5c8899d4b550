#pragma once

#include <QString>

#include <exception>

namespace vellomar {

// Makes one case of a platform's error type, so the Facebook and Instagram
// rows of a shared table can each raise their own kind.
using PlatformFailure = std::exception_ptr (*)(const QString& payload);

[[noreturn]] inline void raise(PlatformFailure failure, const QString& payload) {
    std::rethrow_exception(failure(payload));
}

}  // namespace vellomar
