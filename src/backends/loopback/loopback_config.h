#pragma once

#include "core/models/platform.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>

namespace vellomar {

enum class LoopbackFailure { serverFailed, timedOut, callbackMissing };

// What differs between the LinkedIn and the YouTube sign-in listener, and the
// listener's time limits (tests shorten them).
struct LoopbackConfig {
    Platform platform = Platform::youtube;
    std::uint16_t port = 0;  // 0: the system picks a free one
    QString callbackPath;    // the path the redirect address carries
    QString heading;         // of the success page
    std::chrono::milliseconds waitLimit{std::chrono::seconds(300)};
    std::chrono::milliseconds connectionLimit{std::chrono::seconds(5)};  // per browser connection
    // Throws the platform's error for the failure.
    void (*raise)(LoopbackFailure) = nullptr;

    static LoopbackConfig linkedIn();  // port 8745, "/callback"
    static LoopbackConfig youTube();   // a port the system picks, no path

    // The page the browser shows once the code has arrived.
    QByteArray successPage() const;
    [[noreturn]] void fail(LoopbackFailure failure) const;
};

}  // namespace vellomar
