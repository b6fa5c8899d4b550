#pragma once

#include "platform/http/http_client.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

namespace vellomar {

class BackendFrame;

// What a backend's background task (an upload run or a sign-in) is handed: its
// stop token, the backend's cancellable waits, and a way to write the backend's
// state only while it is still the current task of its kind.
class TaskContext {
public:
    enum class Kind { upload, signIn };

    const std::stop_token& stopToken() const { return stop_; }
    bool stopRequested() const { return stop_.stop_requested(); }
    // Throws TaskCancelled once stop is requested.
    void throwIfCancelled() const;
    void pause(std::chrono::milliseconds duration) const;
    HttpResponse send(const HttpClient& client, HttpRequest request) const;
    // Runs `write` under the backend's mutex if this task has not been replaced
    // (a sign-in also not cancelled); returns whether it ran. Keep `write` short:
    // no network and no pause.
    bool ifCurrent(const std::function<void()>& write) const;

protected:
    TaskContext(BackendFrame& frame, Kind kind, std::uint64_t generation, std::stop_token stop);

    BackendFrame& frame_;
    Kind kind_;
    std::uint64_t generation_;
    std::stop_token stop_;

    friend class BackendFrame;
};

}  // namespace vellomar
