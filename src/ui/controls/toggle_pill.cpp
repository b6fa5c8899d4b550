#include "ui/controls/toggle_pill.h"

#include "ui/controls/pill_switch.h"
#include "ui/look/motion.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {
namespace {

// Read as what it is, an on/off option with its label, and togglable from a
// screen reader.
class TogglePillAccessible : public QAccessibleWidget {
public:
    explicit TogglePillAccessible(TogglePill* pill) : QAccessibleWidget(pill, QAccessible::CheckBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return pill()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = true;
        result.checked = pill()->isChecked();
        return result;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) return;
        if (action == toggleAction() || action == pressAction()) {
            pill()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    TogglePill* pill() const { return static_cast<TogglePill*>(widget()); }
};

}  // namespace

QAccessibleInterface* TogglePill::accessibleInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(staticMetaObject.className()) && object && object->isWidgetType()) {
        return new TogglePillAccessible(static_cast<TogglePill*>(object));
    }
    return nullptr;
}

TogglePill::TogglePill(const QString& label, QWidget* parent)
    : QAbstractButton(parent), labelColor_(palette::pillInk()) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus in the form's field; Tab still reaches it.
    setFocusPolicy(Qt::TabFocus);
    setFont(theme::font(labelPixelSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // No accessible name of its own: the label is read, so the name follows a
    // later setText.
}

void TogglePill::checkStateSet() {
    QAbstractButton::checkStateSet();
    moveKnob(isChecked());
}

void TogglePill::nextCheckState() {
    QAbstractButton::nextCheckState();
    moveKnob(isChecked());
}

void TogglePill::setLabelColor(const QColor& color) {
    labelColor_ = color;
    update();
}

QSize TogglePill::sizeHint() const {
    const QFontMetrics metrics(font());
    const int labelWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + spacing;
    // Two pixels above and below the pill leave room for the focus ring.
    return {labelWidth + int(pillSwitchWidth) + 2, std::max(metrics.height(), int(pillSwitchHeight) + 4)};
}

QSize TogglePill::minimumSizeHint() const { return {int(pillSwitchWidth) + 2, sizeHint().height()}; }

void TogglePill::moveKnob(bool on) {
    knob_.moveTo(on ? 1.0 : 0.0, motion::Spring{std::chrono::milliseconds(220), 0.7});
}

bool TogglePill::hitButton(const QPoint& position) const { return rect().contains(position); }

void TogglePill::focusInEvent(QFocusEvent* event) {
    // The ring shows only for keyboard focus; a click needs no reminder.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void TogglePill::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void TogglePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dimmed only when disabled itself: a row or box that disables its
    // controls dims them with it, and a second dimming would show 25 %.
    painter.setOpacity(testAttribute(Qt::WA_ForceDisabled) ? 0.5 : 1.0);
    const QRectF bounds(rect());
    const QRectF capsule(bounds.right() - 1 - pillSwitchWidth, bounds.center().y() - pillSwitchHeight / 2,
                         pillSwitchWidth, pillSwitchHeight);
    if (!text().isEmpty()) {
        painter.setPen(labelColor_);
        painter.setFont(font());
        const QRectF label(bounds.left(), bounds.top(), capsule.left() - spacing - bounds.left(), bounds.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(label.width())));
    }
    // The colour moves with the knob's spring.
    paintPillSwitch(painter, capsule, knob_.value(), knob_.value());
    if (keyboardFocus_ && hasFocus()) {
        painter.setPen(QPen(palette::amber(), 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = capsule.adjusted(-1.5, -1.5, 1.5, 1.5);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

}  // namespace vellomar
