#pragma once

#include <utility>

namespace vellomar {

// The one "store, and notify only if changed" rule for every observable value:
// an equal value is stored silently, a different one is stored and announced.
template <typename T, typename Notify>
bool assignIfChanged(T& stored, T value, Notify&& notify) {
    const bool changed = !(stored == value);
    stored = std::move(value);
    if (changed) {
        std::forward<Notify>(notify)();
    }
    return changed;
}

}  // namespace vellomar
