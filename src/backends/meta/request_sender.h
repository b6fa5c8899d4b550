#pragma once

#include "backends/frame/task_context.h"
#include "platform/http/http_client.h"

namespace vellomar {

// Sends the Meta backends' requests: inside a backend task through its
// cancellable wait (a stop request ends the transfer with TaskCancelled),
// otherwise straight through the client.
class RequestSender {
public:
    explicit RequestSender(const HttpClient& http, const TaskContext* task = nullptr) : http_(http), task_(task) {}

    HttpResponse send(HttpRequest request) const;
    // Throws TaskCancelled when the task was asked to stop; nothing outside a task.
    void throwIfCancelled() const;
    const TaskContext* task() const { return task_; }

private:
    const HttpClient& http_;
    const TaskContext* task_;
};

}  // namespace vellomar
