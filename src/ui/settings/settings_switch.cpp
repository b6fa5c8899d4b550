#include "ui/settings/settings_switch.h"

#include "ui/controls/pill_switch.h"
#include "ui/settings/settings_form.h"

#include <QPainter>

namespace vellomar {

SettingsSwitch::SettingsSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setFont(settings_look::bodyFont());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

QSize SettingsSwitch::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + 16 + static_cast<int>(pillSwitchWidth), 28};
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(isEnabled() ? QColor(Qt::white) : settings_look::secondary());
    painter.setFont(font());
    const QRectF capsule(width() - pillSwitchWidth - 1, (height() - pillSwitchHeight) / 2.0, pillSwitchWidth,
                         pillSwitchHeight);
    painter.drawText(QRectF(0, 0, capsule.left() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    paintPillSwitch(painter, capsule, isChecked(), isChecked() ? 1.0 : 0.0);
}

}  // namespace vellomar
