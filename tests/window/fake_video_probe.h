/*
 * Stands in for the video probe in window tests. Tests script a result per path, can hold a path
 * so that duration calls on it block until release, and can read back how often duration ran and
 * which frame times were asked for. One mutex guards all state.
 */
#pragma once

#include "platform/video_probe.h"

#include <QMap>
#include <QSet>

#include <condition_variable>
#include <mutex>

namespace vellomar::testing {

// Scripted durations and frames per file; files not scripted are unreadable.
// A held file makes its duration call wait until released. Thread-safe.
class FakeVideoProbe final : public VideoProbe {
public:
    struct Script {
        std::optional<double> duration;
        bool hasFrame = true;
    };

    void script(const QString& path, Script script) {
        std::lock_guard lock(mutex_);
        scripts_[path] = script;
    }
    void hold(const QString& path) {
        std::lock_guard lock(mutex_);
        held_.insert(path);
    }
    void release(const QString& path) {
        {
            std::lock_guard lock(mutex_);
            held_.remove(path);
        }
        // Notified after the lock is dropped. Each waiter rechecks its own path, so releasing one
        // path leaves other paths held.
        released_.notify_all();
    }

    std::optional<double> duration(const QString& path) const override {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return !held_.contains(path); });
        // Counted only after the wait. An unscripted path yields an empty Script, so its duration
        // is empty.
        ++durationCalls_;
        return scripts_.value(path).duration;
    }

    std::optional<VideoFrame> frame(const QString& path, double atSeconds, int maxWidth, int maxHeight) const override {
        std::lock_guard lock(mutex_);
        // Recorded before the script check, so requests for unreadable files appear too.
        frameTimes_.append(atSeconds);
        if (!scripts_.contains(path) || !scripts_.value(path).hasFrame) {
            return std::nullopt;
        }
        // A frame a hundredth of the bounds at four bytes a pixel: bounds of 800 by 600 give 8 by
        // 6 pixels and 192 bytes.
        return VideoFrame{maxWidth / 100, maxHeight / 100, QByteArray(maxWidth / 100 * maxHeight / 100 * 4, '\x7f')};
    }

    QList<double> frameTimes() const {
        std::lock_guard lock(mutex_);
        return frameTimes_;
    }
    int durationCalls() const {
        std::lock_guard lock(mutex_);
        return durationCalls_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    QMap<QString, Script> scripts_;
    QSet<QString> held_;
    mutable QList<double> frameTimes_;
    mutable int durationCalls_ = 0;
};

}  // namespace vellomar::testing
