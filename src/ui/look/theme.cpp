#include "ui/look/theme.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>

namespace vellomar::theme {

QColor toQColor(const Color& color) {
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.opacity));
}

QColor hex(const QString& text, double opacity) {
    Color color = Color::fromHex(text);
    color.opacity = opacity;
    return toQColor(color);
}

QColor yellow() { return toQColor(Color::vellomarYellow()); }
QColor amber() { return toQColor(Color::vellomarAmber()); }
QColor blue() { return toQColor(Color::vellomarBlue()); }

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result(QStringLiteral("DejaVu Sans"));
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont monospacedDigitsFont(int pixelSize, QFont::Weight weight) {
    // DejaVu Sans draws every digit at one width.
    return font(pixelSize, weight);
}

QFont displayFont(int pixelSize) {
    QFont result = font(pixelSize, QFont::Black);
    return result;
}

void apply(QApplication& application) {
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, amber());
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0xff, 0xff, 0xff, 0x80));
    application.setPalette(palette);
    application.setFont(font(13));
}

void fillPrimaryGradient(QPainter& painter, const QPainterPath& shape, const QRectF& bounds) {
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, yellow());
    gradient.setColorAt(1, hex(QStringLiteral("#E6A800")));
    painter.fillPath(shape, gradient);
}

}  // namespace vellomar::theme
