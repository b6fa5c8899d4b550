#pragma once

#include <QEasingCurve>

#include <functional>

class QPropertyAnimation;
class QWidget;

namespace vellomar {

// Runs `change` on what `area` shows and fades a picture of what it showed
// before out over the result: a cross-fade for widgets that have none of their
// own. The picture goes when the fade ends. Returns the running fade, or none
// when there is no time to fade (then `change` alone runs).
QPropertyAnimation* crossFade(QWidget* area, int durationMs, const QEasingCurve& curve,
                              const std::function<void()>& change);

}  // namespace vellomar
