#include "ui/panels/leader_line.h"

#include <QPainter>

namespace vellomar {

LeaderLine::LeaderLine(const QColor& color, int height, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedHeight(height);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // Decoration only: the row's label and value carry the meaning.
    setAccessibleName(QStringLiteral("Leader line"));
}

QList<QRectF> LeaderLine::dots(const QSizeF& size) {
    constexpr double side = 1.5;
    constexpr double step = 4.5;
    QList<QRectF> result;
    const double end = size.width() - 2;
    if (end <= 3.5) return result;
    for (double x = 2; x + side < end; x += step) {
        result.append(QRectF(x, size.height() / 2 - side / 2, side, side));
    }
    return result;
}

void LeaderLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    for (const QRectF& dot : dots(QSizeF(size()))) painter.drawEllipse(dot);
}

}  // namespace vellomar
