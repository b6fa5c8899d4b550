/*
 * Paints the amber keyboard focus ring and provides FocusRing, a separate transparent widget
 * placed on the control's parent. The free painting functions share one pen. FocusRing watches the
 * control through an event filter and calls follow to move, resize, raise or hide itself; setShown
 * switches it on and off; paintEvent draws the ring in the ring's own coordinates.
 */
#include "ui/controls/focus_ring.h"

#include "ui/look/palette.h"

#include <QEvent>
#include <QPainter>

namespace vellomar {

namespace focus_ring {

namespace {

// The flat cap ends the underline exactly at its endpoints.
QPen pen() { return QPen(palette::amber(), lineWidth, Qt::SolidLine, Qt::FlatCap); }

void strokeRoundedRect(QPainter& painter, const QRectF& rect, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

}  // namespace

bool shown(const QWidget& control) {
    return control.hasFocus() && control.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// The corner radius grows by the same offset so the ring stays concentric with the shape. A radius
// of 6 becomes 7.5.
void paintAround(QPainter& painter, const QRectF& shape, double radius) {
    strokeRoundedRect(painter, shape.adjusted(-offset, -offset, offset, offset), radius + offset);
}

// Insetting by half the line width keeps the whole stroke inside the bounds.
void paintWithin(QPainter& painter, const QRectF& bounds, double radius) {
    const double inset = lineWidth / 2;
    strokeRoundedRect(painter, bounds.adjusted(inset, inset, -inset, -inset), radius - inset);
}

void paintUnderline(QPainter& painter, const QRectF& bounds) {
    // Lifting the line by half its width keeps it inside the bounds.
    const double y = bounds.bottom() - lineWidth / 2;
    painter.save();
    painter.setPen(pen());
    painter.drawLine(QPointF(bounds.left(), y), QPointF(bounds.right(), y));
    painter.restore();
}

}  // namespace focus_ring

// Parenting to the control's parent lets the ring extend past the control. The ring ignores the
// mouse, never takes focus, starts hidden, and is deleted once the control is destroyed.
FocusRing::FocusRing(QWidget& control, Shape shape, double cornerRadius)
    : QWidget(control.parentWidget()), control_(&control), shape_(std::move(shape)), cornerRadius_(cornerRadius) {
    setObjectName(QStringLiteral("focus_ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control.installEventFilter(this);
    connect(&control, &QObject::destroyed, this, &QObject::deleteLater);
}

void FocusRing::setShown(bool shown) {
    shown_ = shown;
    follow();
}

void FocusRing::follow() {
    if (!control_ || !shown_ || !control_->isVisible()) {
        hide();
        return;
    }
    // When the control moves to another parent, the ring follows it there.
    if (parentWidget() != control_->parentWidget()) setParent(control_->parentWidget());
    // The ring's line and its antialiased edge, around the shape.
    const double reach = focus_ring::offset + focus_ring::lineWidth / 2 + 1;
    // With reach = 1.5 + 0.75 + 1 = 3.25, the rectangle grows 3.25 px on each side, and
    // toAlignedRect rounds it outward to whole pixels.
    setGeometry(shape_().translated(control_->pos()).adjusted(-reach, -reach, reach, reach).toAlignedRect());
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    // The event is only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!control_) return;
    QPainter painter(this);
    // The control's position minus the ring's position maps the shape into the ring's coordinates.
    focus_ring::paintAround(painter, shape_().translated(control_->pos() - pos()), cornerRadius_);
}

}  // namespace vellomar
