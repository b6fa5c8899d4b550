/*
 * Implements Scheduler for tests with a list of pending actions and a clock that only advance()
 * moves. advance() runs each action whose due time is reached, earliest first, with equal due
 * times in scheduling order.
 */
#pragma once

#include "window/scheduler.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace vellomar::testing {

// Time that moves only when a test says so. Actions run in due order; an
// action scheduled while advancing runs in the same call when it falls due.
class ManualScheduler final : public Scheduler {
public:
    void schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override {
        // Records whether a context was given, so a null context can be told apart from one
        // destroyed before the action fell due.
        pending_.push_back(
            {now_ + delay, sequence_++, QPointer<QObject>(context), context != nullptr, std::move(action)});
    }

    void advance(std::chrono::milliseconds by) {
        const auto until = now_ + by;
        for (;;) {
            auto next = std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == pending_.end() || next->due > until) {
                break;
            }
            // The entry leaves the list before it runs, so an action that schedules another cannot
            // disturb this iteration.
            Entry entry = std::move(*next);
            pending_.erase(next);
            now_ = entry.due;
            if (!entry.hadContext || entry.context) {
                entry.action();
            }
        }
        now_ = until;
    }

    std::chrono::milliseconds now() const { return now_; }
    std::size_t pendingCount() const { return pending_.size(); }

private:
    struct Entry {
        std::chrono::milliseconds due;
        unsigned long sequence;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> action;
    };

    std::chrono::milliseconds now_{0};
    unsigned long sequence_ = 0;
    std::vector<Entry> pending_;
};

}  // namespace vellomar::testing
