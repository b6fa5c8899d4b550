#pragma once

#include "platform/file_descriptor.h"

#include <QObject>

#include <chrono>

class QSocketNotifier;
class QTimer;

namespace vellomar {

// A single-shot timer on the boot-time clock, which keeps counting while the
// computer sleeps: a pause that spans a suspend ends on wake-up, not later.
// Lives on the thread that made it; emits timeout() there.
class BootClockTimer : public QObject {
    Q_OBJECT

public:
    explicit BootClockTimer(QObject* parent = nullptr);
    ~BootClockTimer() override;

    // (Re)starts the countdown; a delay of zero or less fires on the next event-loop turn.
    void start(std::chrono::nanoseconds delay);
    void stop();
    bool isActive() const { return active_; }

Q_SIGNALS:
    void timeout();

private:
    void fire();

    FileDescriptor timer_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;  // only when the kernel refuses a boot-time timer
    bool active_ = false;
};

}  // namespace vellomar
