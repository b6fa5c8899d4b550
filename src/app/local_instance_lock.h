#pragma once

#include "platform/file_descriptor.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <map>

class QSocketNotifier;

namespace vellomar {

// Who is the first Vellomar of this user where no session bus answers: an
// exclusive lock on a file in a private folder says who is first, and a local
// socket beside it carries a later start's request to bring the window
// forward. The kernel drops the lock of a process that dies, and the next
// first process replaces the socket it left behind.
class LocalInstanceLock : public QObject {
    Q_OBJECT
public:
    enum class Result { first, taken, failed };

    // `folder` must be the user's own (mode 0700), such as the runtime folder.
    explicit LocalInstanceLock(QString folder, QObject* parent = nullptr);
    ~LocalInstanceLock() override;

    // Takes the lock and listens for later starts. `taken` when another process holds it.
    Result take();
    // A later start: asks the holder to bring its window forward, waiting at
    // most `patience` for it to listen and answer. Blocks; before any window.
    [[nodiscard]] bool askHolderToActivate(std::chrono::milliseconds patience);
    // What went wrong, as a sentence.
    const QString& failure() const { return failure_; }

    QString lockPath() const;
    QString socketPath() const;

Q_SIGNALS:
    void activationRequested();

private:
    // A later start that connected, and what it has sent so far.
    struct Caller {
        FileDescriptor socket;
        QSocketNotifier* readable = nullptr;
        QByteArray received;
    };

    bool listen();
    void acceptCallers();
    void readFrom(int caller);
    void hangUp(int caller);

    const QString folder_;
    FileDescriptor lockFile_;
    // A plain socket: the program links no network library for this fallback.
    FileDescriptor listener_;
    QSocketNotifier* listening_ = nullptr;
    std::map<int, Caller> callers_;
    QString failure_;
};

}  // namespace vellomar
