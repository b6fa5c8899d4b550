#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace vellomar {

// Our own symbol set, named by the symbol names the window uses
// ("xmark.circle.fill", "gearshape.fill", …), drawn as single-colour SVG and
// tinted when drawn.
namespace symbols {

// Every symbol the window draws. A name used anywhere in the widgets belongs
// here, and each one has its drawing under look/symbols/<name>.svg.
inline const QStringList& names() {
    static const QStringList list{
        QStringLiteral("arrow.down.circle.fill"),
        QStringLiteral("arrow.up.arrow.down"),
        QStringLiteral("arrow.up.circle.fill"),
        QStringLiteral("bolt.fill"),
        QStringLiteral("bookmark"),
        QStringLiteral("bookmark.fill"),
        QStringLiteral("briefcase.fill"),
        QStringLiteral("camera.filters"),
        QStringLiteral("camera.on.rectangle.fill"),
        QStringLiteral("chart.bar.fill"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("chevron.right"),
        QStringLiteral("chevron.up.chevron.down"),
        QStringLiteral("clock"),
        QStringLiteral("clock.arrow.circlepath"),
        QStringLiteral("exclamationmark.circle.fill"),
        QStringLiteral("exclamationmark.triangle.fill"),
        QStringLiteral("film.fill"),
        QStringLiteral("gear"),
        QStringLiteral("gearshape.fill"),
        QStringLiteral("icloud.and.arrow.up"),
        QStringLiteral("keyboard"),
        QStringLiteral("link"),
        QStringLiteral("lock.fill"),
        QStringLiteral("music.note"),
        QStringLiteral("person.2.fill"),
        QStringLiteral("photo"),
        QStringLiteral("play.rectangle.fill"),
        QStringLiteral("sparkles"),  // small four-pointed sparkling stars
        QStringLiteral("square.on.square"),
        QStringLiteral("square.stack.3d.up"),
        QStringLiteral("trash"),
        QStringLiteral("xmark"),
        QStringLiteral("xmark.circle"),
        QStringLiteral("xmark.circle.fill"),
    };
    return list;
}

bool has(const QString& name);
// Draws the symbol fitted into `bounds` (aspect kept, centred), in one colour;
// nothing for an unknown name.
void paint(QPainter& painter, const QRectF& bounds, const QString& name, const QColor& tint);
// `size` is in logical pixels; the pixmap carries `devicePixelRatio`.
QPixmap pixmap(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio = 1.0);
// Sharp at 16, 24, 32 and 48 pixels, and at twice those for high-density screens;
// with `disabledTint`, its disabled look is drawn in that colour instead of Qt's greying.
QIcon icon(const QString& name, const QColor& tint, const std::optional<QColor>& disabledTint = std::nullopt);

}  // namespace symbols
}  // namespace vellomar
