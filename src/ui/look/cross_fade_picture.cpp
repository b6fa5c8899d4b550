/*
 * Cross-fades a widget by laying a snapshot of its old look over it, running the change
 * underneath, then fading the snapshot out and deleting it.
 */
#include "ui/look/cross_fade_picture.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace vellomar {

QPropertyAnimation* crossFade(QWidget* area, int durationMs, const QEasingCurve& curve,
                              const std::function<void()>& change) {
    if (durationMs <= 0 || !area->isVisible()) {
        change();
        return nullptr;
    }
    auto* picture = new QLabel(area);
    // The grab must happen before change(), so the picture holds the old look.
    picture->setPixmap(area->grab());
    picture->setGeometry(area->rect());
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* opacity = new QGraphicsOpacityEffect(picture);
    opacity->setOpacity(1.0);
    picture->setGraphicsEffect(opacity);
    change();
    picture->show();
    picture->raise();
    // The fade is parented to the picture, so deleting the picture when the fade finishes also
    // frees the animation.
    auto* fade = new QPropertyAnimation(opacity, "opacity", picture);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(curve);
    QObject::connect(fade, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    fade->start();
    return fade;
}

}  // namespace vellomar
