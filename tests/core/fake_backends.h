#pragma once

#include "core/services/backend_interfaces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <gmock/gmock.h>

#include <functional>

namespace vellomar::testing {

// The Facebook oauthURL returns an optional address, while the Instagram one below returns a plain
// QUrl.
class FakeFacebookBackend : public FacebookBackend {
public:
    MOCK_METHOD(void, upload, (const QUrl&, const QString&, const QString&, bool, const std::optional<QUrl>&),
                (override));
    MOCK_METHOD(BackendProgress, pollProgress, (), (override));
    MOCK_METHOD(void, cancelUpload, (), (override));
    MOCK_METHOD(void, resetProgress, (), (override));
    MOCK_METHOD(bool, isConfigured, (), (override));
    MOCK_METHOD(std::optional<QUrl>, oauthURL, (), (override));
    MOCK_METHOD(void, setup, (), (override));
    MOCK_METHOD(void, cancelSignIn, (), (override));
    // signInOutcome is declared const and noexcept in every fake, and the override specifier makes
    // the build fail if a qualifier does not match the interface.
    MOCK_METHOD(SignInOutcome, signInOutcome, (), (const, noexcept, override));
};

class FakeInstagramBackend : public InstagramBackend {
public:
    MOCK_METHOD(void, upload, (const QUrl&, const QString&, bool, const std::optional<QUrl>&), (override));
    MOCK_METHOD(BackendProgress, pollProgress, (), (override));
    MOCK_METHOD(void, cancelUpload, (), (override));
    MOCK_METHOD(void, resetProgress, (), (override));
    MOCK_METHOD(bool, isConfigured, (), (override));
    MOCK_METHOD(QUrl, oauthURL, (), (override));
    MOCK_METHOD(void, setup, (), (override));
    MOCK_METHOD(void, cancelSignIn, (), (override));
    MOCK_METHOD(SignInOutcome, signInOutcome, (), (const, noexcept, override));
};

// LinkedIn sign-in is modelled by startAuth, disconnect and lastAuthError instead of an OAuth
// address.
class FakeLinkedInBackend : public LinkedInBackend {
public:
    MOCK_METHOD(void, upload,
                (const QUrl&, const QString&, const QString&, const QString&, bool, const std::optional<QUrl>&),
                (override));
    MOCK_METHOD(BackendProgress, pollProgress, (), (override));
    MOCK_METHOD(void, cancelUpload, (), (override));
    MOCK_METHOD(void, resetProgress, (), (override));
    MOCK_METHOD(bool, isConfigured, (), (override));
    MOCK_METHOD(void, startAuth, (), (override));
    MOCK_METHOD(void, disconnect, (), (override));
    MOCK_METHOD(std::optional<QString>, lastAuthError, (), (noexcept, override));
    MOCK_METHOD(SignInOutcome, signInOutcome, (), (const, noexcept, override));
};

// The YouTube upload takes the whole UploadMetadata rather than separate text fields.
class FakeYouTubeBackend : public YouTubeBackend {
public:
    MOCK_METHOD(void, upload, (const QUrl&, const UploadMetadata&), (override));
    MOCK_METHOD(BackendProgress, pollProgress, (), (override));
    MOCK_METHOD(void, cancelUpload, (), (override));
    MOCK_METHOD(void, resetProgress, (), (override));
    MOCK_METHOD(bool, isConfigured, (), (override));
    MOCK_METHOD(void, startAuth, (), (override));
    MOCK_METHOD(void, cancelSignIn, (), (override));
    MOCK_METHOD(SignInOutcome, signInOutcome, (), (const, noexcept, override));
};

// With only a status, gives 0 percent, an empty message and url, and no raw error; the status is
// read as UTF-8.
inline BackendProgress record(const char* status, int percent = 0, const QString& message = {}, const QString& url = {},
                              std::optional<QString> rawError = std::nullopt) {
    return {QString::fromUtf8(status), percent, message, url, std::move(rawError)};
}

// Runs the event loop until `done` holds, within a bound generous enough for a loaded machine.
inline bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The bound is 60 seconds; returning false lets the caller record a failure instead of
        // hanging.
        if (clock.elapsed() > 60000) {
            return false;
        }
        // Each pass handles events for at most 5 ms before done is checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets queued work run for a while, for checks that nothing more happens.
inline void processEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // Runs even when nothing is queued, so the full time always passes before returning.
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Records a test failure if the future does not finish within the bound, and returns the future
// either way.
template <typename T>
QFuture<T> settled(QFuture<T> future) {
    EXPECT_TRUE(processEventsUntil([&] { return future.isFinished(); }));
    return future;
}

}  // namespace vellomar::testing
