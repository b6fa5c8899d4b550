/*
 * Test double for NotificationCenter. It answers authorisation at once with a settable flag and
 * counts those requests. It appends every posted request to a list, including requests that share
 * an identifier.
 */
#pragma once

#include "platform/notifications/notification_center.h"

#include <QList>

namespace vellomar {

// A centre for tests: keeps every request and answers authorisation as told.
class RecordingNotificationCenter : public NotificationCenter {
public:
    void requestAuthorization(std::function<void(bool granted)> answer) override {
        ++authorizationRequests_;
        answer(grants_);
    }
    void post(const NotificationRequest& request) override { posted_.append(request); }

    void setGrants(bool grants) { grants_ = grants; }
    int authorizationRequests() const { return authorizationRequests_; }
    const QList<NotificationRequest>& posted() const { return posted_; }
    // Empties only the posted list; the authorisation count and the grant flag stay as they were.
    void clear() { posted_.clear(); }

private:
    bool grants_ = true;
    int authorizationRequests_ = 0;
    QList<NotificationRequest> posted_;
};

}  // namespace vellomar
