/*
 * Turns the panels' card entrance into numbers and effects: delayOfSlot gives a slot its start,
 * progress maps elapsed time to an eased 0-to-1 value, and fade and offset apply that value to a
 * card. Callers keep the clock and pass one progress to both.
 */
#include "ui/panels/card_entrance.h"

#include "ui/look/motion.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vellomar::CardEntrance {
namespace {

constexpr std::chrono::milliseconds stagger{70};
constexpr int lastStaggeredSlot = 8;

}  // namespace

// Slot 3 waits 210 ms; slot 20 clamps to 8 and waits 560 ms, and a negative slot waits 0.
std::chrono::milliseconds delayOfSlot(int slot) { return stagger * std::clamp(slot, 0, lastStaggeredSlot); }

double progress(double elapsedMs, std::chrono::milliseconds delay) {
    const double start = motion::duration(delay);
    const double length = motion::duration(cardDuration);
    if (length <= 0) return elapsedMs >= start ? 1 : 0;
    const double linear = std::clamp((elapsedMs - start) / length, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(linear);
}

int totalDuration(std::chrono::milliseconds lastDelay) { return motion::duration(lastDelay + cardDuration); }

void fade(QWidget* card, double progress) {
    if (progress >= 1) {
        card->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(card);
        card->setGraphicsEffect(effect);
    }
    effect->setOpacity(progress);
}

// At progress 0.75 the card sits lround(14 × 0.25) = 4 px below its place.
int offset(double progress) { return int(std::lround(rise * (1 - progress))); }

}  // namespace vellomar::CardEntrance
