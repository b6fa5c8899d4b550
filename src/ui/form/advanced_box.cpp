#include "ui/form/advanced_box.h"

#include "ui/form/form_look.h"
#include "ui/form/platform_badge.h"
#include "ui/look/motion.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vellomar {

namespace {

const motion::Spring boxSpring{std::chrono::milliseconds(300), 0.8};

}  // namespace

AdvancedHeader::AdvancedHeader(const QString& badge, const QColor& badgeColour, QWidget* parent)
    : QAbstractButton(parent), badge_(badge), badgeColour_(badgeColour) {
    setText(QStringLiteral("Advanced"));
    setAccessibleName(badge + QStringLiteral(" Advanced"));
    setFont(theme::font(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

QSize AdvancedHeader::sizeHint() const {
    const QSize badge = PlatformBadge::sizeFor(badge_);
    return {200, std::max(badge.height(), fontMetrics().height()) + 22};
}

void AdvancedHeader::setOpen(bool open) {
    motion::animate(turn_, angle_, open ? 90.0 : 0.0, motion::duration(boxSpring), motion::springCurve(boxSpring));
}

void AdvancedHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(14, 11, -14, -11);
    const QSize badge = PlatformBadge::sizeFor(badge_);
    PlatformBadge::paint(painter, QPointF(face.left(), face.center().y() - badge.height() / 2.0), badge_,
                         badgeColour_);
    painter.setFont(font());
    painter.setPen(form_look::labelInk());
    const QRectF words(face.left() + badge.width() + 6, face.top(), face.width(), face.height());
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, text());
    const QRectF chevron(face.right() - 10, face.center().y() - 5, 10, 10);
    painter.translate(chevron.center());
    painter.rotate(angle_);
    painter.translate(-chevron.center());
    symbols::paint(painter, chevron, QStringLiteral("chevron.right"), form_look::labelInk());
}

AdvancedBox::AdvancedBox(const QString& badge, const QColor& badgeColour, ContentFactory makeContent,
                         QWidget* parent)
    : QWidget(parent), makeContent_(std::move(makeContent)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    header_ = new AdvancedHeader(badge, badgeColour, this);
    header_->setObjectName(QStringLiteral("advanced_header"));
    layout_->addWidget(header_);
    connect(header_, &QAbstractButton::clicked, this, &AdvancedBox::toggleRequested);
}

void AdvancedBox::setOpen(bool open) {
    header_->setOpen(open);
    if (open == isOpen()) return;
    if (!open) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
        return;
    }
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("advanced_content"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(14, 0, 14, 14);
    column->setSpacing(12);
    for (QWidget* control : makeContent_(content_)) column->addWidget(control);
    layout_->addWidget(content_);
}

void AdvancedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    painter.fillPath(shape, theme::hex(QStringLiteral("#0a2a35"), 0.2));
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.setPen(QPen(form_look::labelInk(), 1));
    painter.drawPath(border);
}

}  // namespace vellomar
