#include "relay/sign_in_codes.h"

namespace vellomar {
namespace {

std::string entryKey(const std::string& platform, const std::string& state) { return platform + '\n' + state; }

}  // namespace

SignInCodes::SignInCodes(std::chrono::seconds lifetime, std::size_t capacity, std::function<Clock::time_point()> now)
    : lifetime_(lifetime), capacity_(capacity), now_(std::move(now)) {}

void SignInCodes::forgetExpired(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.arrived >= lifetime_; });
}

bool SignInCodes::keep(const std::string& platform, const std::string& state, const std::string& code) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    const std::string key = entryKey(platform, state);
    if (entries_.size() >= capacity_ && !entries_.contains(key)) {
        return false;
    }
    entries_[key] = {code, now};
    return true;
}

std::optional<std::string> SignInCodes::take(const std::string& platform, const std::string& state) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    const auto found = entries_.find(entryKey(platform, state));
    if (found == entries_.end()) {
        return std::nullopt;
    }
    std::string code = std::move(found->second.code);
    entries_.erase(found);
    return code;
}

}  // namespace vellomar
