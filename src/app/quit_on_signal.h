#pragma once

#include "platform/file_descriptor.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace vellomar {

// Turns the first SIGTERM or SIGINT into a call of `quit` on the main thread;
// the handler itself only writes a byte to a pipe. A second signal before the
// process ends kills it at once, as if no handler were installed. One per process.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    FileDescriptor signalEnd_;
    FileDescriptor readEnd_;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> quit_;
};

}  // namespace vellomar
