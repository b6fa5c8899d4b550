#include "ui/main_window/cross_fade.h"

#include "ui/look/motion.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace vellomar {

CrossFadeStack::CrossFadeStack(int durationMs, QWidget* parent) : QStackedWidget(parent), durationMs_(durationMs) {}

void CrossFadeStack::showPage(QWidget* page) {
    if (page == currentWidget()) {
        return;
    }
    const int duration = motion::duration(std::chrono::milliseconds(durationMs_));
    if (duration <= 0 || !isVisible() || !currentWidget()) {
        setCurrentWidget(page);
        return;
    }
    auto* picture = new QLabel(this);
    picture->setPixmap(currentWidget()->grab());
    picture->setGeometry(rect());
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* opacity = new QGraphicsOpacityEffect(picture);
    opacity->setOpacity(1.0);
    picture->setGraphicsEffect(opacity);
    setCurrentWidget(page);
    picture->show();
    picture->raise();
    auto* fade = new QPropertyAnimation(opacity, "opacity", picture);
    fade->setDuration(duration);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fading_ = true;
    connect(fade, &QPropertyAnimation::finished, this, [this, picture] {
        fading_ = false;
        picture->deleteLater();
    });
    fade->start();
}

}  // namespace vellomar
