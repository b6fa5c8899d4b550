/*
 * Sends through the task's cancellable wait when a task is set, otherwise directly on the client.
 */
#include "backends/meta/request_sender.h"

namespace vellomar {

HttpResponse RequestSender::send(HttpRequest request) const {
    return task_ ? task_->send(http_, std::move(request)) : http_.send(request);
}

void RequestSender::throwIfCancelled() const {
    if (task_) {
        task_->throwIfCancelled();
    }
}

}  // namespace vellomar
