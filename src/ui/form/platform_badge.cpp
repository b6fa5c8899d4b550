/*
 * Draws a platform code as bold 10-point white text centred in a rounded box filled with the
 * platform's colour. The size is the text's width plus 12 by the font's height plus 4. The static
 * paint lets other code draw the same badge into any painter without a widget, and paintEvent
 * reuses it at the origin.
 */
#include "ui/form/platform_badge.h"

#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/content_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

namespace {

QFont badgeFont() { return theme::font(10, QFont::Bold); }

}  // namespace

PlatformBadge::PlatformBadge(const QString& code, QWidget* parent)
    : PlatformBadge(code, theme::toQColor(ContentView::platformBadgeColor(code)), parent) {}

PlatformBadge::PlatformBadge(const QString& code, const QColor& fill, QWidget* parent)
    : QWidget(parent), code_(code), fill_(fill) {
    // A fixed size keeps layouts from stretching the badge.
    setFixedSize(sizeFor(code));
    setAccessibleName(code);
}

QSize PlatformBadge::sizeHint() const { return sizeFor(code_); }

QSize PlatformBadge::sizeFor(const QString& code) {
    const QFontMetrics metrics(badgeFont());
    // For example, a code 14 pixels wide in a font 13 pixels high gives a 26 by 17 box.
    return {metrics.horizontalAdvance(code) + 12, metrics.height() + 4};
}

void PlatformBadge::paint(QPainter& painter, const QPointF& topLeft, const QString& code, const QColor& fill) {
    // save and restore hand the caller's painter back with its own hints, font and pen.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(topLeft, QSizeF(sizeFor(code)));
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    painter.fillPath(shape, fill);
    painter.setFont(badgeFont());
    painter.setPen(palette::white());
    painter.drawText(box, Qt::AlignCenter, code);
    painter.restore();
}

void PlatformBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(0, 0), code_, fill_);
}

}  // namespace vellomar
