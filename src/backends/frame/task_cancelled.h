#pragma once

namespace vellomar {

// Thrown by every wait of a backend task once stop is requested; the only thing
// that counts as cancellation when a run ends. Deliberately not a std::exception:
// a step whose failures are ignored (catch std::exception) still lets it through.
class TaskCancelled {
public:
    const char* what() const noexcept { return "The task was cancelled."; }
};

}  // namespace vellomar
