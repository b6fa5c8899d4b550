/*
 * A stacked widget whose page changes go through a timed cross-fade. fading_ stays true from the
 * start of a fade until its animation finishes.
 */
#include "ui/main_window/cross_fade.h"

#include "ui/look/cross_fade_picture.h"
#include "ui/look/motion.h"

#include <QPropertyAnimation>

namespace vellomar {

CrossFadeStack::CrossFadeStack(int durationMs, QWidget* parent) : QStackedWidget(parent), durationMs_(durationMs) {}

void CrossFadeStack::showPage(QWidget* page) {
    if (page == currentWidget()) {
        return;
    }
    // The first page, with no current widget yet, appears without fading.
    const int duration = currentWidget() ? motion::duration(std::chrono::milliseconds(durationMs_)) : 0;
    QPropertyAnimation* fade =
        crossFade(this, duration, QEasingCurve::InOutQuad, [this, page] { setCurrentWidget(page); });
    if (!fade) {
        return;
    }
    // Set only when crossFade returned an animation.
    fading_ = true;
    connect(fade, &QPropertyAnimation::finished, this, [this] { fading_ = false; });
}

}  // namespace vellomar
