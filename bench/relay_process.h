#pragma once

#include <QProcess>
#include <QString>

namespace vellomar::bench {

// The relay tool in a process of its own, so that its buffers count towards
// no sender, on a free loopback port over a storage folder, with a fresh
// random token that is handed over in its environment and never printed.
class RelayProcess {
public:
    // Waits until the relay accepts connections; exits the bench when it does not start.
    RelayProcess(const QString& executable, const QString& storageFolder, const QString& logFile);
    ~RelayProcess();
    RelayProcess(const RelayProcess&) = delete;
    RelayProcess& operator=(const RelayProcess&) = delete;

    // "http://127.0.0.1:<port>".
    QString base() const;
    const QString& token() const { return token_; }

private:
    QProcess process_;
    int port_ = 0;
    QString token_;
};

}  // namespace vellomar::bench
