/*
 * Chains the launch steps as futures. The notification permission request is wrapped in a
 * promise-backed future. Each platform refresh is then appended with continueOn on the previous
 * future. The last future is stored, so run() builds the chain only once.
 */
#include "app/launch_task.h"

#include "core/background_call.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "platform/notifications/notification_center.h"

#include <QPromise>

#include <memory>

namespace vellomar {

LaunchTask::LaunchTask(Services services, QObject* parent) : QObject(parent), services_(services) {}

QFuture<void> LaunchTask::requestAuthorization() {
    // The promise is shared so the callback's copy keeps it alive after this method returns, until
    // the notification center answers.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // The answer is ignored: refused notifications are simply not shown later.
    services_.notifications->requestAuthorization([promise](bool) { promise->finish(); });
    return future;
}

QFuture<void> LaunchTask::run() {
    if (running_) {
        return *running_;
    }
    // Captured by value, so each step reaches the services without going through this object.
    const PlatformServices s = services_.services;
    QFuture<void> steps =
        continueOn(this, requestAuthorization(), [s](QFuture<void>) { return s.instagram->refreshConfigured(); });
    steps = continueOn(this, steps, [s](QFuture<void>) { return s.instagram->refreshTokenInfo(); });
    steps = continueOn(this, steps, [s](QFuture<void>) { return s.youtube->refreshConfigured(); });
    steps = continueOn(this, steps, [s](QFuture<void>) { return s.facebook->refreshConfigured(); });
    steps = continueOn(this, steps, [s](QFuture<void>) { return s.linkedin->refreshConfigured(); });
    running_ = steps;
    return steps;
}

}  // namespace vellomar
