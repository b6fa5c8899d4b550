/*
 * Keeps sign-in answers in two tables under a platform-and-state key: awaited entries made by
 * polls, and unclaimed ones made by callbacks that came first. Each call forgets expired entries
 * under the mutex, then places an answer or hands it out once, erasing the key from both tables.
 */
#include "relay/sign_in_codes.h"

#include <algorithm>

namespace vellomar {
namespace {

std::string entryKey(const std::string& platform, const std::string& state) { return platform + '\n' + state; }

}  // namespace

// A limit of 0 is raised to 1, so a table can always hold the entry being added.
SignInCodes::SignInCodes(std::chrono::seconds lifetime, std::size_t maxAwaited, std::size_t maxUnclaimed,
                         std::function<Clock::time_point()> now)
    : lifetime_(lifetime),
      maxAwaited_(std::max<std::size_t>(maxAwaited, 1)),
      maxUnclaimed_(std::max<std::size_t>(maxUnclaimed, 1)),
      now_(std::move(now)) {}

void SignInCodes::forgetExpired(Clock::time_point now) {
    std::erase_if(unclaimed_, [&](const auto& entry) { return now - entry.second.arrived >= lifetime_; });
    for (auto& [key, awaited] : awaited_) {
        // With a 300 s lifetime, polled at 0 and answered at 100: at 300 the entry stays for its
        // answer; at 400 the answer is reset and, the poll being 400 s old, the entry goes in the
        // same pass.
        if (awaited.answer && now - awaited.arrived >= lifetime_) {
            awaited.answer.reset();
        }
    }
    std::erase_if(awaited_,
                  [&](const auto& entry) { return !entry.second.answer && now - entry.second.polled >= lifetime_; });
}

template <typename Map, typename Age>
void SignInCodes::dropOldest(Map& map, Age age) {
    const auto oldest = std::min_element(map.begin(), map.end(),
                                         [&](const auto& a, const auto& b) { return age(a.second) < age(b.second); });
    if (oldest != map.end()) {
        map.erase(oldest);
    }
}

void SignInCodes::keep(const std::string& platform, const std::string& state, SignInAnswer answer) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    const std::string key = entryKey(platform, state);
    if (const auto awaited = awaited_.find(key); awaited != awaited_.end()) {
        // A later callback for the same state replaces the earlier answer and restarts its
        // lifetime.
        awaited->second.answer = std::move(answer);
        awaited->second.arrived = now;
        return;
    }
    // A callback may come before the app's first poll: keep it, in the small table.
    if (!unclaimed_.contains(key) && unclaimed_.size() >= maxUnclaimed_) {
        dropOldest(unclaimed_, [](const Unclaimed& entry) { return entry.order; });
    }
    // order rises with each arrival, so one oldest entry exists even when arrival times are equal;
    // rewriting a key makes it the newest.
    unclaimed_[key] = {std::move(answer), now, ++arrivals_};
}

std::optional<SignInAnswer> SignInCodes::take(const std::string& platform, const std::string& state) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    const std::string key = entryKey(platform, state);
    if (const auto awaited = awaited_.find(key); awaited != awaited_.end() && awaited->second.answer) {
        std::optional<SignInAnswer> answer = std::move(awaited->second.answer);
        awaited_.erase(awaited);
        unclaimed_.erase(key);
        return answer;
    }
    if (const auto unclaimed = unclaimed_.find(key); unclaimed != unclaimed_.end()) {
        SignInAnswer answer = std::move(unclaimed->second.answer);
        unclaimed_.erase(unclaimed);
        awaited_.erase(key);
        return answer;
    }
    if (!awaited_.contains(key) && awaited_.size() >= maxAwaited_) {
        dropOldest(awaited_, [](const Awaited& entry) { return entry.polled; });
    }
    // Each unanswered poll refreshes polled, keeping the state awaited for another lifetime.
    awaited_[key].polled = now;
    return std::nullopt;
}

}  // namespace vellomar
