#pragma once

#include "platform/http/http_client.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <stop_token>

namespace vellomar {

// Every wait of a backend task: a pause and an HTTP exchange. Each ends with
// TaskCancelled as soon as stop is requested on the task's token. The pause and
// the wall clock are injectable so tests run without real waiting.
class CancellableWait {
public:
    // Returns after the duration, or earlier once stop is requested.
    using Sleeper = std::function<void(std::chrono::milliseconds, std::stop_token)>;
    using Clock = std::function<QDateTime()>;

    // Real pauses, measured on a clock that keeps running while the computer sleeps.
    CancellableWait();
    CancellableWait(Sleeper sleeper, Clock clock);

    static void throwIfCancelled(const std::stop_token& stop);

    void pause(std::chrono::milliseconds duration, const std::stop_token& stop) const;

    // Sends with the task's token; a transfer cut short by that token becomes
    // TaskCancelled, every other failure stays the NetworkError it was.
    HttpResponse send(const HttpClient& client, HttpRequest request, const std::stop_token& stop) const;

    // Wall-clock now, for deadlines and elapsed-time budgets.
    QDateTime now() const { return clock_(); }

private:
    Sleeper sleeper_;
    Clock clock_;
};

}  // namespace vellomar
