#pragma once

#include "core/background_call.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/platform_service.h"

#include <QList>

#include <memory>

namespace vellomar {

// A platform service over its backend interface: the upload-side calls every
// backend has, and the account steps the services share. Backend calls that may
// block run on the thread pool and report back on the main thread; the worker
// holds its own share of the backend and the keychain, never the service, so the
// program can let go of them while a keyring call is still under way.
template <typename Backend>
class BackendService : public PlatformService {
public:
    SignInOutcome signInOutcome() const override { return backend_->signInOutcome(); }

protected:
    BackendService(Platform platform, std::shared_ptr<Backend> backend, KeychainManager keychain, PollSettings polling,
                   QObject* parent)
        : PlatformService(platform, std::move(polling), parent),
          backend_(std::move(backend)),
          keychain_(std::move(keychain)) {}

    BackendProgress pollBackend() override { return backend_->pollProgress(); }
    void cancelBackendUpload() override { backend_->cancelUpload(); }
    void resetBackendProgress() override { backend_->resetProgress(); }

    // Calls `operation(backend)` off the main thread; the future reports back on
    // the main thread with its result or its failure, unchanged.
    template <typename Operation>
    auto callBackend(Operation operation) {
        using T = std::invoke_result_t<Operation&, Backend&>;
        QFuture<T> future = runInBackground([backend = backend_, operation]() mutable { return operation(*backend); });
        return continueOn(this, future, [](QFuture<T> done) {
            if constexpr (std::is_void_v<T>) {
                done.waitForFinished();
            } else {
                return done.result();
            }
        });
    }

    // `configured` from the backend's own answer, which may renew a token; a failure reads as false.
    QFuture<void> refreshConfiguredFromBackend(const std::function<void()>& afterwards = {}) {
        return refreshConfiguredBy([backend = backend_] { return backend->isConfigured(); }, afterwards);
    }

    // `configured` as `read` answers it off the main thread (the keyring is a D-Bus round trip);
    // a failure reads as false. An account that reads as not connected is checked against a
    // locked keyring.
    QFuture<void> refreshConfiguredBy(std::function<bool()> read, const std::function<void()>& afterwards = {}) {
        struct Answer {
            bool configured = false;
            bool keyringReachable = true;
        };
        auto answer = runInBackground([read = std::move(read), keychain = keychain_] {
            Answer found;
            try {
                found.configured = read();
            } catch (...) {
                found.configured = false;
            }
            found.keyringReachable = found.configured || keychain.isReachable();
            return found;
        });
        return continueOn(this, answer, [this, afterwards](QFuture<Answer> done) {
            setConfigured(done.result().configured);
            setKeyringReachable(done.result().keyringReachable);
            if (afterwards) {
                afterwards();
            }
        });
    }

    // Off the main thread: `forget(backend)` (its failure ignored), then each item
    // deleted in turn (failures ignored). Then `followUp` on the main thread.
    template <typename Forget, typename FollowUp>
    QFuture<void> forgetAccount(Forget forget, QList<KeychainKey> items, FollowUp followUp) {
        auto forgotten = runInBackground([backend = backend_, forget, items, keychain = keychain_]() mutable {
            try {
                forget(*backend);
            } catch (...) {
                // The items go all the same.
            }
            keychain.removeAll(items);
        });
        return continueOn(this, forgotten, [followUp](QFuture<void>) mutable { return followUp(); });
    }

    const std::shared_ptr<Backend> backend_;
    const KeychainManager keychain_;
};

}  // namespace vellomar
