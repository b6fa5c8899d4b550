#pragma once

#include <stdexcept>

namespace vellomar {

// A collaborator the composition root must hand over. A missing one is a wiring
// fault, so it stops construction rather than surfacing later as a null access.
template <typename T>
T& required(T* collaborator, const char* what) {
    if (!collaborator) {
        throw std::logic_error(what);
    }
    return *collaborator;
}

}  // namespace vellomar
