#include "ui/look/symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace vellomar::symbols {
namespace {

QString resourcePath(const QString& name) { return QStringLiteral(":/symbols/%1.svg").arg(name); }

}  // namespace

bool has(const QString& name) { return QFile::exists(resourcePath(name)); }

void paint(QPainter& painter, const QRectF& bounds, const QString& name, const QColor& tint) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage mask((bounds.size() * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(bounds.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF((bounds.width() - fitted.width()) / 2, (bounds.height() - fitted.height()) / 2), fitted);
        renderer.render(&maskPainter, target);
        maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        maskPainter.fillRect(QRectF(QPointF(0, 0), bounds.size()), tint);
    }
    painter.drawImage(bounds.topLeft(), mask);
}

QPixmap pixmap(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio) {
    QPixmap result(size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), name, tint);
    return result;
}

QIcon icon(const QString& name, const QColor& tint) {
    QIcon result;
    for (int side : {16, 24, 32, 48}) result.addPixmap(pixmap(name, QSize(side, side), tint));
    return result;
}

}  // namespace vellomar::symbols
