#pragma once

namespace vellomar::controls {

// Return and Enter press the focused button just as Space does, so every
// button acts the same by pointer, by either key and by a screen reader's
// Press. Installed once on the application; each window calls it when built.
void pressButtonsWithReturn();

}  // namespace vellomar::controls
