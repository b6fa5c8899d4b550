#pragma once

#include "platform/notifications/notification_request.h"

#include <functional>

namespace vellomar {

// The desktop's notification service. Main thread only.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    // Answers once, on the calling thread: whether notifications can be shown.
    virtual void requestAuthorization(std::function<void(bool granted)> answer) = 0;
    // A request with the identifier of an earlier one replaces it. Failures are ignored.
    virtual void post(const NotificationRequest& request) = 0;
};

}  // namespace vellomar
