/*
 * Draws a button whose shadow thins and whose face shrinks to 97 % as a spring-driven press amount
 * runs from 0 to 1. The pressed and released signals drive the spring, and paintEvent blends the
 * shadow and scale from its current value, then hands the face to the face painter and adds the
 * focus ring. FaceSlot takes the layout cell at face size, and on every move, resize or show it
 * sets its sibling button over itself, grown by the shadow margins.
 */
#include "ui/controls/press_scale_button.h"

#include "ui/controls/focus_ring.h"
#include "ui/look/motion.h"
#include "ui/look/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

PressScaleButton::PressScaleButton(QWidget* parent) : QAbstractButton(parent), press_(this) {
    setCursor(Qt::PointingHandCursor);
    // Reachable by Tab, but a click leaves the keyboard focus where it was: the
    // form keeps its field while the user presses Upload or save.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

QSize PressScaleButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = shadowMargins();
    // Text plus 16 on each side and 10 above and below, then the shadow margins: 60-wide, 16-high
    // text asks for 60+32+16 = 108 by 16+20+18 = 54.
    return {metrics.horizontalAdvance(text()) + 2 * 16 + margins.left() + margins.right(),
            metrics.height() + 2 * 10 + margins.top() + margins.bottom()};
}

void PressScaleButton::setFacePainter(FacePainter painter) {
    facePainter_ = std::move(painter);
    update();
}

void PressScaleButton::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void PressScaleButton::animatePress(bool pressed) {
    const motion::Spring spring{std::chrono::milliseconds(200), 0.7};
    press_.moveTo(pressed ? 1.0 : 0.0, spring);
}

void PressScaleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).marginsRemoved(shadowMargins());
    // Released: black 20 %, radius 8, 4 down; pressed: black 8 %, radius 3, 1 down.
    const double press = press_.value();
    // Each value blends linearly from released to pressed: at press 0.5 the shadow is 14 % black,
    // radius 5.5, offset 2.5, and the scale is 0.985.
    const double shadowOpacity = 0.20 + (0.08 - 0.20) * press;
    const double radius = 8 + (3 - 8) * press;
    const double offset = 4 + (1 - 4) * press;
    const double scale = 1.0 + (0.97 - 1.0) * press;

    // Scaling about the face's centre shrinks the face in place rather than towards the top-left
    // corner, and the shadow and ring shrink with it.
    painter.translate(face.center());
    painter.scale(scale, scale);
    painter.translate(-face.center());

    theme::paintShadow(painter, face, cornerRadius_, radius, QPointF(0, offset), shadowOpacity);
    if (facePainter_) {
        // A face may leave the painter faded; the ring is drawn whole.
        painter.save();
        facePainter_(painter, face, *this);
        painter.restore();
    }
    if (focus_ring::shown(*this)) focus_ring::paintAround(painter, face, cornerRadius_);
}

FaceSlot::FaceSlot(PressScaleButton* button, QWidget* parent) : QWidget(parent), button_(button) {
    setSizePolicy(button->sizePolicy());
    button_->setParent(parent);
}

QSize FaceSlot::sizeHint() const {
    const QMargins room = PressScaleButton::shadowMargins();
    // The slot asks only for the face: the button's hint and its minimum, each less the shadow
    // margins, taking whichever is larger.
    return button_->sizeHint().shrunkBy(room).expandedTo(button_->minimumSize().shrunkBy(room));
}

QSize FaceSlot::minimumSizeHint() const { return sizeHint(); }

bool FaceSlot::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // The sibling button covers the slot plus the shadow's room, and it is raised so that
        // siblings created later do not hide it.
        button_->setGeometry(geometry().marginsAdded(PressScaleButton::shadowMargins()));
        button_->raise();
        button_->show();
        break;
    case QEvent::Hide:
        button_->hide();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

}  // namespace vellomar
