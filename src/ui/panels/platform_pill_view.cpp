/*
 * Paints the pill itself instead of leaving it to QLabel. setPlatform takes the label and colour
 * from PlatformPill::forKey, and paintEvent fills a rounded shape with white centred text over it,
 * at 35 % opacity when dimmed.
 */
#include "ui/panels/platform_pill_view.h"

#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/platform_pill.h"

#include <QPainter>
#include <QPainterPath>

namespace vellomar {

PlatformPillView::PlatformPillView(const QString& key, bool dimmed, QWidget* parent) : PlatformPillView(parent) {
    setPlatform(key, dimmed);
}

// Plain text keeps a label from being read as markup, and the fixed policy keeps the pill at its
// sizeHint inside stretching rows.
PlatformPillView::PlatformPillView(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(theme::font(10, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlatformPillView::setPlatform(const QString& key, bool dimmed) {
    const PlatformPill pill = PlatformPill::forKey(key);
    dimmed_ = dimmed;
    color_ = theme::hex(pill.colorHex);
    setText(pill.label);
    const QString name = PlatformPill::name(key);
    setAccessibleName(dimmed ? name + QStringLiteral(", failed or cancelled") : name);
    update();
}

QSize PlatformPillView::sizeHint() const {
    const QFontMetrics metrics(font());
    // 6 padding at each side and 2 above and below: a 20-wide label in a 14-high font gives 32 by
    // 18.
    return {metrics.horizontalAdvance(text()) + 12, metrics.height() + 4};
}

void PlatformPillView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(dimmed_ ? 0.35 : 1.0);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, color_);
    painter.setPen(palette::white());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vellomar
