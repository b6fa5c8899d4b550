#include "ui/controls/toggle_pill.h"

#include "ui/controls/pill_switch.h"
#include "ui/look/motion.h"
#include "ui/look/theme.h"

#include <QPainter>

namespace vellomar {

TogglePill::TogglePill(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(theme::font(13));
    setAccessibleName(label);
    connect(&knobAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, &TogglePill::moveKnob);
}

QSize TogglePill::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 8 + int(pillSwitchWidth), std::max(metrics.height(), 22)};
}

void TogglePill::moveKnob(bool on) {
    const motion::Spring spring{std::chrono::milliseconds(220), 0.7};
    knobAnimation_.stop();
    const int duration = motion::duration(spring);
    if (duration <= 0) {
        knob_ = on ? 1 : 0;
        update();
        return;
    }
    knobAnimation_.setEasingCurve(motion::springCurve(spring));
    knobAnimation_.setStartValue(knob_);
    knobAnimation_.setEndValue(on ? 1.0 : 0.0);
    knobAnimation_.setDuration(duration);
    knobAnimation_.start();
}

bool TogglePill::hitButton(const QPoint& position) const { return rect().contains(position); }

void TogglePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(theme::hex(QStringLiteral("#0d3545")));
    painter.setFont(font());
    const QRectF bounds(rect());
    painter.drawText(bounds.adjusted(0, 0, -pillSwitchWidth - 8, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    const QRectF capsule(bounds.right() - pillSwitchWidth, bounds.center().y() - pillSwitchHeight / 2, pillSwitchWidth,
                         pillSwitchHeight);
    paintPillSwitch(painter, capsule, isChecked(), knob_);
}

}  // namespace vellomar
