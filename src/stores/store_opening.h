#pragma once

namespace vellomar {

// When a store opens its database: as it is built, or later, at its open() or
// its first operation (the application opens its stores after the window's
// first frame). A store not open yet lists nothing.
enum class StoreOpening { now, later };

}  // namespace vellomar
