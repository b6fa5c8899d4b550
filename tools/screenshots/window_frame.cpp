/*
 * Grabs a window's pixels and returns them under a painted title bar, 30 points tall, that carries
 * the window title and a close cross at the right end. Sizes are in device-independent points
 * scaled by the grab's pixel ratio: an 800 by 600 window at ratio 2 gives a 1600 by 1260 pixel
 * image.
 */
#include "window_frame.h"

#include "ui/look/theme.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace vellomar {

namespace {

constexpr int titleBarHeight = 30;

}  // namespace

QImage framedGrab(QWidget& window) {
    const QPixmap body = window.grab();
    const QSize size = body.deviceIndependentSize().toSize();
    QImage framed(QSize(size.width(), size.height() + titleBarHeight) * body.devicePixelRatio(), QImage::Format_RGB32);
    framed.setDevicePixelRatio(body.devicePixelRatio());
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect bar(0, 0, size.width(), titleBarHeight);
    painter.fillRect(bar, theme::hex(QStringLiteral("#1B1E20")));
    painter.setPen(theme::hex(QStringLiteral("#F0F0F0")));
    painter.setFont(theme::font(13, QFont::DemiBold));
    painter.drawText(bar, Qt::AlignCenter, window.windowTitle());
    // The close button every desktop draws at the right end.
    const QPointF close(size.width() - titleBarHeight / 2.0, titleBarHeight / 2.0);
    painter.setPen(QPen(theme::hex(QStringLiteral("#F0F0F0"), 0.7), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(close + QPointF(-4.5, -4.5), close + QPointF(4.5, 4.5));
    painter.drawLine(close + QPointF(-4.5, 4.5), close + QPointF(4.5, -4.5));
    painter.drawPixmap(0, titleBarHeight, body);
    return framed;
}

}  // namespace vellomar
