#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vellomar {

// What a sign-in callback left for the app's poll: the authorisation code, or
// the word the poll answers with when the browser came back without one.
struct SignInAnswer {
    std::string code;
    std::string error;

    static SignInAnswer withCode(std::string code) { return {std::move(code), {}}; }
    static SignInAnswer failure(std::string error) { return {{}, std::move(error)}; }
    bool operator==(const SignInAnswer&) const = default;
};

// Answers that arrived at a sign-in callback, kept under their platform and
// state until the app's poll takes them. An answer is handed out once; answers
// nobody fetched are forgotten after their lifetime.
//
// Anyone can call the callback, so codes for states the app has polled for
// are kept apart from the others: a flood of invented states only pushes out
// the oldest of the unclaimed codes, never the code of a sign-in being polled.
class SignInCodes {
public:
    using Clock = std::chrono::steady_clock;

    SignInCodes(std::chrono::seconds lifetime, std::size_t maxAwaited, std::size_t maxUnclaimed,
                std::function<Clock::time_point()> now = &Clock::now);

    void keep(const std::string& platform, const std::string& state, SignInAnswer answer);
    // The poll: the answer when one arrived; else the state counts as awaited from now on.
    std::optional<SignInAnswer> take(const std::string& platform, const std::string& state);

private:
    struct Awaited {
        Clock::time_point polled;
        std::optional<SignInAnswer> answer;
        Clock::time_point arrived;
    };
    struct Unclaimed {
        SignInAnswer answer;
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
