#include "backends/meta/request_sender.h"

#include "backends/meta/secret_redaction.h"

namespace vellomar {

HttpResponse RequestSender::send(HttpRequest request) const {
    try {
        return task_ ? task_->send(http_, std::move(request)) : http_.send(request);
    } catch (const NetworkError& error) {
        throw NetworkError(error.kind(), redactSecrets(error.description()));
    }
}

void RequestSender::throwIfCancelled() const {
    if (task_) {
        task_->throwIfCancelled();
    }
}

}  // namespace vellomar
