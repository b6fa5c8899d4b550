#include "app/quit_on_signal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vellomar {
namespace {

// The end the handler writes to, as a plain number: the handler may not touch objects.
volatile std::sig_atomic_t signalEnd = -1;
volatile std::sig_atomic_t signalled = 0;

extern "C" void onSignal(int number) {
    // Only async-signal-safe calls here.
    if (signalled) {
        // Someone insists: the default action ends the process once this handler returns.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(number, &fallback, nullptr);
        ::raise(number);
        return;
    }
    signalled = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalEnd, &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        return;
    }
    signalEnd_.reset(ends[0]);
    readEnd_.reset(ends[1]);
    signalEnd = signalEnd_.get();
    signalled = 0;
    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(readEnd_.get(), buffer, sizeof buffer) > 0) {
        }
        notifier_->setEnabled(false);
        quit_();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    if (!signalEnd_.valid()) {
        return;
    }
    // Default handling again before the pipe goes away.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    signalEnd = -1;
    delete notifier_;
    notifier_ = nullptr;
}

}  // namespace vellomar
