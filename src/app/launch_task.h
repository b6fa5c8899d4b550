#pragma once

#include "core/services/platform_services.h"

#include <QFuture>
#include <QObject>

#include <optional>

namespace vellomar {

class NotificationCenter;

// The work done once when the main window first comes on screen, each step
// waiting for the one before: ask for notification permission (the answer does
// not matter), then refresh Instagram's configured state and token, YouTube,
// Facebook and LinkedIn. Main thread; it gives the thread up while it waits.
class LaunchTask : public QObject {
    Q_OBJECT
public:
    struct Services {
        NotificationCenter* notifications = nullptr;
        PlatformServices services;
    };

    explicit LaunchTask(Services services, QObject* parent = nullptr);

    // Starts the steps; the future ends after the last one. Runs once: a later call returns the same future.
    QFuture<void> run();

private:
    QFuture<void> requestAuthorization();

    Services services_;
    std::optional<QFuture<void>> running_;
};

}  // namespace vellomar
