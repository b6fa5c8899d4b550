#pragma once

#include <QObject>

class QSocketNotifier;

namespace vellomar {

// Ends the event loop cleanly on SIGTERM and SIGINT. The signal handler only
// writes a byte to a pipe; the quit itself happens on the main thread. One per process.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vellomar
