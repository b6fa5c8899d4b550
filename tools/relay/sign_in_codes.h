#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vellomar {

// Authorisation codes that arrived at a sign-in callback, kept under their
// platform and state until the app's poll takes them. A code is handed out
// once; codes nobody fetched are forgotten after their lifetime.
class SignInCodes {
public:
    using Clock = std::chrono::steady_clock;

    SignInCodes(std::chrono::seconds lifetime, std::size_t capacity,
                std::function<Clock::time_point()> now = &Clock::now);

    // False when as many codes as the capacity are already waiting.
    bool keep(const std::string& platform, const std::string& state, const std::string& code);
    std::optional<std::string> take(const std::string& platform, const std::string& state);

private:
    struct Entry {
        std::string code;
        Clock::time_point arrived;
    };

    void forgetExpired(Clock::time_point now);

    const std::chrono::seconds lifetime_;
    const std::size_t capacity_;
    const std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace vellomar
