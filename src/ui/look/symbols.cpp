#include "ui/look/symbols.h"

#include "ui/look/resources.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace vellomar::symbols {
namespace {

Q_LOGGING_CATEGORY(symbolsLog, "vellomar.symbols")

QString resourcePath(const QString& name) { return QStringLiteral(":/symbols/%1.svg").arg(name); }

// Parsed once per name: symbols are drawn on every repaint.
QSvgRenderer* renderer(const QString& name) {
    // Never destroyed: renderers must not outlive the application object's teardown order.
    static auto* cache = new QHash<QString, std::shared_ptr<QSvgRenderer>>;
    if (auto found = cache->constFind(name); found != cache->constEnd()) return found->get();
    look::ensureResources();
    std::shared_ptr<QSvgRenderer> loaded;
    if (QFile::exists(resourcePath(name))) {
        loaded = std::make_shared<QSvgRenderer>(resourcePath(name));
        if (!loaded->isValid()) loaded.reset();
    }
    // A miss is a typo in a caller; say so once instead of drawing a silent gap.
    if (!loaded) qCWarning(symbolsLog) << "no symbol named" << name;
    cache->insert(name, loaded);
    return loaded.get();
}

}  // namespace

bool has(const QString& name) {
    look::ensureResources();
    return QFile::exists(resourcePath(name));
}

void paint(QPainter& painter, const QRectF& bounds, const QString& name, const QColor& tint) {
    QSvgRenderer* svg = renderer(name);
    if (!svg || bounds.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Drawn into a mask first so the tint replaces every colour of the drawing
    // while its edges keep their antialiasing.
    QImage mask((bounds.size() * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(svg->defaultSize()).scaled(bounds.size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF((bounds.width() - fitted.width()) / 2, (bounds.height() - fitted.height()) / 2),
                            fitted);
        svg->render(&maskPainter, target);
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

QIcon icon(const QString& name, const QColor& tint, const std::optional<QColor>& disabledTint) {
    QIcon result;
    for (int side : {16, 24, 32, 48}) {
        for (qreal ratio : {1.0, 2.0}) {
            result.addPixmap(pixmap(name, QSize(side, side), tint, ratio));
            if (disabledTint) result.addPixmap(pixmap(name, QSize(side, side), *disabledTint, ratio), QIcon::Disabled);
        }
    }
    return result;
}

}  // namespace vellomar::symbols
