/*
 * Implements the fallback guard with POSIX calls. take() opens the lock file and locks it with
 * flock(). When it wins, listen() binds a non-blocking Unix socket that a QSocketNotifier watches.
 * Each accepted caller gets its own notifier and byte buffer in callers_. readFrom() answers a
 * full request, hangs up, then emits activationRequested. A process that finds the lock taken
 * calls askHolderToActivate() instead, which retries the connect until the deadline, sends the
 * request and waits for the reply.
 */
#include "app/local_instance_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vellomar {
namespace {

// Both sides match by prefix: the holder checks the first nine bytes it receives against request,
// and the caller checks the first three against reply.
const QByteArray request = "activate\n";
const QByteArray reply = "ok\n";
// The pause askHolderToActivate() sleeps between failed connects while the holder may still be
// setting up its socket.
constexpr std::chrono::milliseconds retryPause{50};

QString systemError(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

// The socket's address; false when the path does not fit in one.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // At least one byte of sun_path must stay zero, from the reset above, to end the name. A name
    // as long as the array, or longer, cannot be used.
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), name.size());
    return true;
}

// Sends all of `bytes`; a peer that went away is an error, never a SIGPIPE.
bool sendAll(int socket, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t now = ::send(socket, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // An interrupted send is retried. A send that returns zero or fails ends with false,
        // leaving the rest of the bytes unsent.
        if (now < 0 && errno == EINTR) {
            continue;
        }
        if (now <= 0) {
            return false;
        }
        sent += now;
    }
    return true;
}

}  // namespace

LocalInstanceLock::LocalInstanceLock(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

LocalInstanceLock::~LocalInstanceLock() {
    // Callers are dropped before the listener. The socket file is unlinked only when this process
    // listened, so a start that found the lock taken leaves the holder's socket in place.
    callers_.clear();
    if (listener_.valid()) {
        listener_.reset();
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
}

QString LocalInstanceLock::lockPath() const { return QDir(folder_).filePath(QStringLiteral("vellomar.lock")); }

QString LocalInstanceLock::socketPath() const { return QDir(folder_).filePath(QStringLiteral("vellomar.socket")); }

LocalInstanceLock::Result LocalInstanceLock::take() {
    // An empty folder fails here instead of placing the files relative to the working directory.
    // mkpath also succeeds when the folder already exists.
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        failure_ = QStringLiteral("No private folder for the instance lock.");
        return Result::failed;
    }
    const QByteArray path = QFile::encodeName(lockPath());
    // O_NOFOLLOW refuses a symbolic link at the lock path, and the file is created for its owner
    // only. The flock taken below lasts as long as lockFile_ stays open.
    lockFile_.reset(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lockFile_.valid()) {
        failure_ = QStringLiteral("Cannot open %1: %2").arg(lockPath(), systemError(errno));
        return Result::failed;
    }
    if (::flock(lockFile_.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        lockFile_.reset();
        // EWOULDBLOCK from a non-blocking exclusive flock means another process holds the lock,
        // which is the taken case, not an error.
        if (error == EWOULDBLOCK) {
            return Result::taken;
        }
        failure_ = QStringLiteral("Cannot lock %1: %2").arg(lockPath(), systemError(error));
        return Result::failed;
    }
    return listen() ? Result::first : Result::failed;
}

bool LocalInstanceLock::listen() {
    sockaddr_un address;
    if (!addressOf(socketPath(), address)) {
        failure_ = QStringLiteral("Cannot listen on %1: the path is too long").arg(socketPath());
        return false;
    }
    // Holding the lock, any socket here is a leftover of a process that died.
    ::unlink(address.sun_path);
    // Not blocking: acceptCallers() takes every waiting caller and stops at EAGAIN.
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // Any failing step sets failure_ from that step's errno. chmod limits the socket file to its
    // owner right after bind.
    if (!listener_.valid() ||
        ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(listener_.get(), 8) != 0) {
        failure_ = QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), systemError(errno));
        return false;
    }
    listening_ = new QSocketNotifier(listener_.get(), QSocketNotifier::Read, this);
    connect(listening_, &QSocketNotifier::activated, this, &LocalInstanceLock::acceptCallers);
    return true;
}

void LocalInstanceLock::acceptCallers() {
    for (;;) {
        FileDescriptor socket(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!socket.valid()) {
            return;  // none left waiting (EAGAIN), or one that gave up meanwhile
        }
        const int caller = socket.get();
        Caller& state = callers_[caller];
        state.socket = std::move(socket);
        state.readable = new QSocketNotifier(caller, QSocketNotifier::Read, this);
        connect(state.readable, &QSocketNotifier::activated, this, [this, caller] { readFrom(caller); });
    }
}

void LocalInstanceLock::readFrom(int caller) {
    const auto found = callers_.find(caller);
    if (found == callers_.end()) {
        return;
    }
    Caller& state = found->second;
    char buffer[64];
    // Reads at most 64 bytes per notification, so a request split over several reads builds up in
    // received.
    const ssize_t got = ::recv(caller, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (got > 0) {
        state.received.append(buffer, got);
    }
    // One short request is all a later start sends.
    if (got > 0 && state.received.size() < request.size()) {
        return;
    }
    // Compares only the first nine bytes. For example, "activ" then "ate\n" over two reads make
    // nine and match. A peer that closes (got 0) or fails before nine bytes arrive lands here with
    // fewer and is hung up unanswered.
    const bool asked = state.received.left(request.size()) == request;
    if (asked) {
        sendAll(caller, reply);
    }
    // The reply goes out and the caller is removed from callers_ before the signal, so slots run
    // with this caller already gone.
    hangUp(caller);
    if (asked) {
        Q_EMIT activationRequested();
    }
}

void LocalInstanceLock::hangUp(int caller) {
    const auto found = callers_.find(caller);
    if (found == callers_.end()) {
        return;
    }
    // The notifier is disabled at once so no further activation reaches readFrom(). It is deleted
    // later because this may run inside that notifier's own activated signal.
    found->second.readable->setEnabled(false);
    found->second.readable->deleteLater();
    callers_.erase(found);
}

bool LocalInstanceLock::askHolderToActivate(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    QString lastError;
    sockaddr_un address;
    if (!addressOf(socketPath(), address)) {
        lastError = QStringLiteral("the path %1 is too long").arg(socketPath());
    } else {
        // The holder may still be starting: wait for it to listen.
        do {
            // Not blocking: a full queue at a hung holder must fail the connect, not wait past the deadline.
            const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (socket.valid() &&
                ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                QByteArray answer;
                bool open = sendAll(socket.get(), request);
                while (open && answer.size() < reply.size() && !deadline.hasExpired()) {
                    pollfd readable{socket.get(), POLLIN, 0};
                    if (::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) <= 0) {
                        continue;  // interrupted, or the deadline passed
                    }
                    char buffer[16];
                    const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
                    open = got > 0 || (got < 0 && errno == EINTR);
                    if (got > 0) {
                        answer.append(buffer, got);
                    }
                }
                // Anything but the reply ends the attempt without another connect, including a
                // holder that closed or stayed silent until the deadline.
                if (answer.left(reply.size()) == reply) {
                    return true;
                }
                lastError = QStringLiteral("it did not answer");
                break;
            }
            // Keeps the errno of the failed socket or connect call. The loop then sleeps and tries
            // again until the deadline.
            lastError = systemError(errno);
            QThread::msleep(static_cast<unsigned long>(retryPause.count()));
        } while (!deadline.hasExpired());
    }
    failure_ = QStringLiteral("Another Vellomar is running but could not be reached (%1).").arg(lastError);
    return false;
}

}  // namespace vellomar
