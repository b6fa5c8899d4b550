/*
 * Draws an indeterminate spinner. A timer that runs only while the widget is shown advances the
 * angle by 30° every 80 ms, and each paint draws twelve spokes rotated by that angle.
 */
#include "ui/settings/busy_spinner.h"

#include <QPainter>

namespace vellomar {

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Working"));
    turn_.setInterval(80);
    connect(&turn_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30° make one turn every 960 ms. The modulo keeps the angle between 0 and
        // 330.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    // Twelve spokes fading behind the leading one.
    for (int spoke = 0; spoke < 12; ++spoke) {
        QColor colour(255, 255, 255);
        // Opacity rises from 0.15 on spoke 0 to 1.0 on spoke 11.
        colour.setAlphaF(0.15 + 0.85 * spoke / 11.0);
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from radius 3.5 to 6.5, which stays inside the 8 px half-width of the
        // 16×16 widget.
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -6.5));
        painter.rotate(30);
    }
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer runs only while the spinner is shown, so hidden spinners cost no repaints.
    turn_.start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    turn_.stop();
}

}  // namespace vellomar
