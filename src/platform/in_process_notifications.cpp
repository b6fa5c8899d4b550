#include "platform/in_process_notifications.h"

namespace vellomar {

InProcessNotifications& InProcessNotifications::shared() {
    // Never destroyed, so no listener outlives it while the process exits.
    static InProcessNotifications* const instance = new InProcessNotifications();
    return *instance;
}

void InProcessNotifications::post(const QString& name) {
    Q_EMIT posted(name);
}

}  // namespace vellomar
