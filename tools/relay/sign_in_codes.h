#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vellomar {

// Authorisation codes that arrived at a sign-in callback, kept under their
// platform and state until the app's poll takes them. A code is handed out
// once; codes nobody fetched are forgotten after their lifetime.
//
// Anyone can call the callback, so codes for states the app has polled for
// are kept apart from the others: a flood of invented states only pushes out
// the oldest of the unclaimed codes, never the code of a sign-in being polled.
class SignInCodes {
public:
    using Clock = std::chrono::steady_clock;

    SignInCodes(std::chrono::seconds lifetime, std::size_t maxAwaited, std::size_t maxUnclaimed,
                std::function<Clock::time_point()> now = &Clock::now);

    void keep(const std::string& platform, const std::string& state, const std::string& code);
    // The poll: the code when one arrived; else the state counts as awaited from now on.
    std::optional<std::string> take(const std::string& platform, const std::string& state);

private:
    struct Awaited {
        Clock::time_point polled;
        std::optional<std::string> code;
        Clock::time_point arrived;
    };
    struct Unclaimed {
        std::string code;
        Clock::time_point arrived;
        std::uint64_t order = 0;
    };

    void forgetExpired(Clock::time_point now);
    template <typename Map, typename Age>
    static void dropOldest(Map& map, Age age);

    const std::chrono::seconds lifetime_;
    const std::size_t maxAwaited_;
    const std::size_t maxUnclaimed_;
    const std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::map<std::string, Awaited> awaited_;
    std::map<std::string, Unclaimed> unclaimed_;
    std::uint64_t arrivals_ = 0;
};

}  // namespace vellomar
