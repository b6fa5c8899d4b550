#pragma once

#include <chrono>

class QWidget;

namespace vellomar {

// How the panels' cards come in: they fade in and rise 14 px with an ease-out
// of 0.4 s, each after its own delay.
namespace CardEntrance {

inline constexpr std::chrono::milliseconds cardDuration{400};
inline constexpr double rise = 14;

// A list's cards start 70 ms apart by position; from the ninth on all start
// 0.56 s after the first.
std::chrono::milliseconds delayOfSlot(int slot);
// How far a card with `delay` has come in, 0 to 1, `elapsedMs` into the
// entrance; both times are scaled by the motion scale.
double progress(double elapsedMs, std::chrono::milliseconds delay);
// How long a whole entrance runs when its last card waits `lastDelay`, scaled.
int totalDuration(std::chrono::milliseconds lastDelay);
// The card drawn at `progress`: transparent below 1, as it is at 1.
void fade(QWidget* card, double progress);
// How far below its place the card is drawn at `progress`.
int offset(double progress);

}  // namespace CardEntrance
}  // namespace vellomar
