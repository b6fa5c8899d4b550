#include "ui/controls/focus_ring.h"

#include "ui/look/palette.h"

#include <QEvent>
#include <QPainter>

namespace vellomar {

namespace focus_ring {

void paint(QPainter& painter, const QRectF& ring, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::amber(), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

}  // namespace focus_ring

namespace {

// The ring's line runs this far outside the shape, clear of its edge.
constexpr double ringOffset = 1.5;

}  // namespace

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

QRectF FocusRing::ringRect() const { return shape_().adjusted(-ringOffset, -ringOffset, ringOffset, ringOffset); }

void FocusRing::follow() {
    if (!control_ || !shown_ || !control_->isVisible()) {
        hide();
        return;
    }
    if (parentWidget() != control_->parentWidget()) setParent(control_->parentWidget());
    const double reach = focus_ring::lineWidth / 2 + 1;
    setGeometry(ringRect().translated(control_->pos()).adjusted(-reach, -reach, reach, reach).toAlignedRect());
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
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!control_) return;
    QPainter painter(this);
    focus_ring::paint(painter, ringRect().translated(control_->pos() - pos()), cornerRadius_ + ringOffset);
}

}  // namespace vellomar
