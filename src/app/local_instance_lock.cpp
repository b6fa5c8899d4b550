#include "app/local_instance_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vellomar {
namespace {

const QByteArray request = "activate\n";
const QByteArray reply = "ok\n";
constexpr std::chrono::milliseconds retryPause{50};

}  // namespace

LocalInstanceLock::LocalInstanceLock(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

LocalInstanceLock::~LocalInstanceLock() {
    if (server_) {
        server_->close();
    }
    if (lockFile_ >= 0) {
        ::close(lockFile_);
    }
}

QString LocalInstanceLock::lockPath() const { return QDir(folder_).filePath(QStringLiteral("vellomar.lock")); }

QString LocalInstanceLock::socketPath() const { return QDir(folder_).filePath(QStringLiteral("vellomar.socket")); }

LocalInstanceLock::Result LocalInstanceLock::take() {
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        failure_ = QStringLiteral("No private folder for the instance lock.");
        return Result::failed;
    }
    const QByteArray path = QFile::encodeName(lockPath());
    lockFile_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile_ < 0) {
        failure_ = QStringLiteral("Cannot open %1: %2").arg(lockPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return Result::failed;
    }
    if (::flock(lockFile_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lockFile_);
        lockFile_ = -1;
        if (error == EWOULDBLOCK) {
            return Result::taken;
        }
        failure_ = QStringLiteral("Cannot lock %1: %2").arg(lockPath(), QString::fromLocal8Bit(std::strerror(error)));
        return Result::failed;
    }
    // Holding the lock, any socket here is a leftover of a process that died.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        failure_ = QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), server_->errorString());
        return Result::failed;
    }
    connect(server_, &QLocalServer::newConnection, this, &LocalInstanceLock::answer);
    return Result::first;
}

void LocalInstanceLock::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short request is all a later start sends.
            if (socket->bytesAvailable() < request.size()) {
                return;
            }
            const bool asked = socket->read(request.size()) == request;
            if (asked) {
                socket->write(reply);
                socket->flush();
            }
            socket->disconnectFromServer();
            if (asked) {
                Q_EMIT activationRequested();
            }
        });
    }
}

bool LocalInstanceLock::askHolderToActivate(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    QString lastError;
    // The holder may still be starting: wait for it to listen.
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(request);
            socket.flush();
            while (socket.bytesAvailable() < reply.size()
                   && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            }
            if (socket.read(reply.size()) == reply) {
                return true;
            }
            lastError = QStringLiteral("it did not answer");
            break;
        }
        lastError = socket.errorString();
        QThread::msleep(static_cast<unsigned long>(retryPause.count()));
    } while (!deadline.hasExpired());
    failure_ = QStringLiteral("Another Vellomar is running but could not be reached (%1).").arg(lastError);
    return false;
}

}  // namespace vellomar
