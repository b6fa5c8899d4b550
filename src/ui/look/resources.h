#pragma once

namespace vellomar::look {

// Registers the look's compiled-in resources (symbols and images). They live in
// a static library, so nothing registers them unless something asks; safe to
// call any number of times.
void ensureResources();

}  // namespace vellomar::look
