#include "ui/controls/toggle_pill.h"

#include "ui/controls/focus_ring.h"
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
    // The focus ring takes no room: it is drawn over the neighbours' gap.
    return {labelWidth + int(pillSwitchWidth), std::max(metrics.height(), int(pillSwitchHeight))};
}

QSize TogglePill::minimumSizeHint() const { return {int(pillSwitchWidth), sizeHint().height()}; }

QRectF TogglePill::capsule() const {
    const QRectF bounds(rect());
    return {bounds.right() - pillSwitchWidth, bounds.center().y() - pillSwitchHeight / 2, pillSwitchWidth,
            pillSwitchHeight};
}

void TogglePill::moveKnob(bool on) {
    knob_.moveTo(on ? 1.0 : 0.0, motion::Spring{std::chrono::milliseconds(220), 0.7});
}

bool TogglePill::hitButton(const QPoint& position) const { return rect().contains(position); }

void TogglePill::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    const bool shown = focus_ring::shown(*this);
    if (shown && !ring_ && parentWidget()) {
        ring_ = new FocusRing(
            *this, [this] { return capsule(); }, pillSwitchHeight / 2);
    }
    if (ring_) ring_->setShown(shown);
}

void TogglePill::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    if (ring_) ring_->setShown(false);
}

void TogglePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dimmed only when disabled itself: a row or box that disables its
    // controls dims them with it, and a second dimming would show 25 %.
    painter.setOpacity(testAttribute(Qt::WA_ForceDisabled) ? 0.5 : 1.0);
    const QRectF bounds(rect());
    const QRectF pill = capsule();
    if (!text().isEmpty()) {
        painter.setPen(labelColor_);
        painter.setFont(font());
        const QRectF label(bounds.left(), bounds.top(), pill.left() - spacing - bounds.left(), bounds.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(label.width())));
    }
    // The colour moves with the knob's spring.
    paintPillSwitch(painter, pill, knob_.value(), knob_.value());
}

}  // namespace vellomar
