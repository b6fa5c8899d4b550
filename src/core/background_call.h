#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <type_traits>

namespace vellomar {

namespace detail {

template <typename T>
struct FutureValue {
    static constexpr bool isFuture = false;
};
template <typename T>
struct FutureValue<QFuture<T>> {
    static constexpr bool isFuture = true;
    using Type = T;
};

// Copies a finished future's outcome (value, exception or cancellation) into the promise.
template <typename T>
void settleFrom(QPromise<T>& promise, QFuture<T> finished) {
    try {
        finished.waitForFinished();  // rethrows what the work threw
        if constexpr (!std::is_void_v<T>) {
            if (finished.resultCount() > 0) {
                promise.addResult(finished.result());
            }
        }
        if (finished.isCanceled()) {
            promise.future().cancel();
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

// Calls `callback(future)` on the context's thread once the future has finished;
// never once the context is gone.
template <typename T, typename Callback>
void whenFinished(QObject* context, const QFuture<T>& future, Callback callback) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, callback]() mutable {
        watcher->deleteLater();
        callback(watcher->future());
    });
    watcher->setFuture(future);
}

}  // namespace detail

// Runs blocking work on the shared thread pool. The future carries the work's
// result, or exactly what it threw (callers match their own error types).
template <typename Work>
auto runInBackground(Work work) {
    using T = std::invoke_result_t<Work&>;
    return QtConcurrent::run([work = std::move(work)](QPromise<T>& promise) mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
            } else {
                promise.addResult(work());
            }
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

// Hands a finished future to `step` on the context's thread and returns a future
// of what `step` returns or throws; when `step` returns a future, that one is
// awaited in turn. If the context is destroyed first, `step` never runs and the
// returned future ends cancelled.
template <typename T, typename Step>
auto continueOn(QObject* context, const QFuture<T>& future, Step step) {
    using R = std::invoke_result_t<Step&, QFuture<T>>;
    if constexpr (detail::FutureValue<R>::isFuture) {
        using U = typename detail::FutureValue<R>::Type;
        auto promise = std::make_shared<QPromise<U>>();
        promise->start();
        detail::whenFinished(context, future, [context, promise, step](QFuture<T> done) mutable {
            QFuture<U> next;
            try {
                next = step(done);
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
                return;
            }
            detail::whenFinished(context, next,
                                 [promise](QFuture<U> nextDone) { detail::settleFrom(*promise, nextDone); });
        });
        return promise->future();
    } else {
        auto promise = std::make_shared<QPromise<R>>();
        promise->start();
        detail::whenFinished(context, future, [promise, step](QFuture<T> done) mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    step(done);
                } else {
                    promise->addResult(step(done));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return promise->future();
    }
}

// A future that has already finished, for operations that had nothing to wait for.
inline QFuture<void> finishedFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

}  // namespace vellomar
