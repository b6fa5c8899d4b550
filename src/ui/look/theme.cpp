/*
 * Builds the application's look from the palette module: colours, fonts, palettes, icons and two
 * painting helpers that widgets call while drawing. Two pieces of state are shared across calls.
 * The desktop palette is captured by the first applyLook, before the dark palette replaces it, and
 * desktopPalette() hands it back afterwards. The display family is set only by a successful
 * loadDisplayFont and read by displayFont and displayFontFamily. Anything that reads a ":/"
 * resource path first calls look::ensureResources(), because the images are registered only on
 * request.
 */
#include "ui/look/theme.h"

#include "ui/look/palette.h"
#include "ui/look/resources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QSvgRenderer>

#include <algorithm>
#include <optional>

namespace vellomar::theme {
namespace {

// Every interface font is built from this one family, including the fallback that displayFont uses
// while no display face is loaded.
const QString interfaceFamily = QStringLiteral("DejaVu Sans");

// Empty until the first applyLook. After that it is never replaced, so later applyLook calls keep
// the palette from before the first dark palette.
std::optional<QPalette>& savedDesktopPalette() {
    static std::optional<QPalette> palette;
    return palette;
}

// An empty family means the display face is not loaded. Only a successful loadDisplayFont writes
// it.
QString& loadedDisplayFamily() {
    static QString family;
    return family;
}

// `side` is in logical pixels. The pixmap is side × ratio device pixels and carries the ratio, so
// 32 at 2.0 gives a 64×64 image that paints as 32×32.
QPixmap renderSvg(const QString& path, int side, qreal devicePixelRatio) {
    look::ensureResources();
    QSvgRenderer renderer(path);
    QPixmap result(QSize(side, side) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    // A missing or unparsable file still yields a transparent pixmap of the asked size, so an icon
    // never loses a size slot.
    if (!renderer.isValid()) return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle is in logical units because the pixmap's device pixel ratio scales the
    // painter.
    renderer.render(&painter, QRectF(0, 0, side, side));
    return result;
}

// The disabled look of a palette: its text at half strength over the same ground.
void setDisabledText(QPalette& palette, const QColor& text) {
    // Only the Disabled group's four text roles change. Callers must run this after any all-group
    // setColor of those roles, or it is overwritten.
    QColor faded = text;
    faded.setAlphaF(0.45f);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Disabled, role, faded);
    }
}

}  // namespace

QColor toQColor(const Color& color) {
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.opacity));
}

// The given opacity replaces whatever fromHex produced.
QColor hex(const QString& text, double opacity) {
    Color color = Color::fromHex(text);
    color.opacity = opacity;
    return toQColor(color);
}

// Linear per channel, alpha included. Blending black to white at 0.25 gives grey 0.25, and an
// amount of 1.5 is clamped to 1, giving `to`.
QColor blend(const QColor& from, const QColor& to, double amount) {
    const float t = float(std::clamp(amount, 0.0, 1.0));
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

// Pixel sizes, not point sizes, so text keeps its size in logical pixels whatever the screen's
// DPI.
QFont font(int pixelSize, QFont::Weight weight) {
    QFont result(interfaceFamily);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont monospacedDigitsFont(int pixelSize, QFont::Weight weight) {
    // DejaVu Sans draws every digit at one width; Qt 6.4 cannot switch a
    // font's tabular-figures feature on, so the face itself must have them.
    return font(pixelSize, weight);
}

QString displayFontPath() { return QStringLiteral("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"); }

// Each failed step returns false before the family is written, so an earlier loaded family, or the
// fallback, stays in effect. Only the file's first family is used.
bool loadDisplayFont(const QString& path) {
    if (!QFile::exists(path)) return false;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return false;
    loadedDisplayFamily() = families.first();
    return true;
}

QString displayFontFamily() { return loadedDisplayFamily(); }

QFont displayFont(int pixelSize) {
    // Fallback: the interface font at Black weight.
    if (loadedDisplayFamily().isEmpty()) return font(pixelSize, QFont::Black);
    QFont result(loadedDisplayFamily());
    result.setPixelSize(pixelSize);
    result.setWeight(QFont::Black);
    return result;
}

// The two-colour QPalette constructor derives the remaining roles from button and window. The
// calls below then set their roles in every colour group.
QPalette darkPalette() {
    const QColor window = palette::darkGround();
    const QColor text = palette::darkText();
    QPalette palette(palette::darkButton(), window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, palette::darkBase());
    palette.setColor(QPalette::AlternateBase, palette::darkAlternate());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, palette::white());
    palette.setColor(QPalette::Highlight, palette::amber());
    palette.setColor(QPalette::HighlightedText, palette::black());
    palette.setColor(QPalette::Link, palette::windowBlue());
    palette.setColor(QPalette::LinkVisited, palette::paneBlue());
    palette.setColor(QPalette::ToolTipBase, palette::darkButton());
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, palette::darkText(0.5));
    // Must come after the all-group text colours above, which would otherwise overwrite the faded
    // disabled text.
    setDisabledText(palette, text);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, palette::darkDisabledHighlight());
    return palette;
}

QPalette mainWindowPalette() {
    const QColor ink = palette::ink();
    // Starting from the dark palette keeps the roles not set here, such as BrightText and the
    // tooltip colours, at their dark values.
    QPalette palette = darkPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, palette::windowBlue());
        // Fields sit on the ink at 20 % over the blue.
        palette.setColor(group, QPalette::Base, palette::fieldBlue());
        palette.setColor(group, QPalette::AlternateBase, palette::paneBlue());
        palette.setColor(group, QPalette::Button, palette::deepBlue());
    }
    // These set every group, disabled included. That is why setDisabledText follows them, and the
    // disabled ButtonText last of all, so white at alpha 115 wins over the faded ink.
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::ButtonText, palette::white());
    palette.setColor(QPalette::HighlightedText, ink);
    palette.setColor(QPalette::Link, palette::deepInk());
    palette.setColor(QPalette::LinkVisited, palette::deepInk());
    palette.setColor(QPalette::PlaceholderText, palette::placeholder());
    palette.setColor(QPalette::Light, palette::lightBlue());
    palette.setColor(QPalette::Midlight, palette::midlightBlue());
    palette.setColor(QPalette::Mid, palette::paneBlue());
    palette.setColor(QPalette::Dark, palette::deepBlue());
    palette.setColor(QPalette::Shadow, palette::ink());
    setDisabledText(palette, ink);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, palette::white.alpha(115));
    return palette;
}

// Before the first applyLook this is simply the application's current palette.
QPalette desktopPalette() { return savedDesktopPalette().value_or(QGuiApplication::palette()); }

QIcon headerIcon() {
    QIcon result;
    // Five sizes at 1× and 2× give ten pixmaps, so QIcon can pick an exact size instead of
    // scaling.
    for (int side : {16, 28, 32, 48, 64}) {
        for (qreal ratio : {1.0, 2.0}) result.addPixmap(headerIconPixmap(side, ratio));
    }
    return result;
}

QPixmap headerIconPixmap(int side, qreal devicePixelRatio) {
    return renderSvg(QStringLiteral(":/look/header_icon.svg"), side, devicePixelRatio);
}

QIcon applicationIcon() {
    look::ensureResources();
    QIcon result;
    // The small sizes are drawn from the SVG at ratio 1 only. The larger ones come from ready-made
    // PNG resources.
    for (int side : {16, 24, 32, 64}) result.addPixmap(renderSvg(QStringLiteral(":/look/vellomar.svg"), side, 1.0));
    for (int side : {48, 128, 256})
        result.addFile(QStringLiteral(":/look/vellomar-%1.png").arg(side), QSize(side, side));
    return result;
}

void apply(QApplication& application) {
    // The look before the icon. applyIcon can also be called on its own later.
    applyLook(application);
    applyIcon(application);
}

void applyLook(QApplication& application) {
    look::ensureResources();
    // Must come before setPalette below, or the dark palette would be saved as the desktop's.
    if (!savedDesktopPalette()) savedDesktopPalette() = QGuiApplication::palette();
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(darkPalette());
    application.setFont(font(13));
    // Tried only while no family is loaded, so a failed load is retried on the next applyLook and
    // a successful one is not repeated.
    if (loadedDisplayFamily().isEmpty()) loadDisplayFont(displayFontPath());
}

void applyIcon(QApplication& application) { application.setWindowIcon(applicationIcon()); }

void paintShadow(QPainter& painter, const QRectF& shape, double cornerRadius, double blur, const QPointF& offset,
                 double opacity) {
    // Zero or negative opacity draws nothing, and the painter is left untouched.
    if (opacity <= 0) return;
    constexpr int layers = 6;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Six copies, widest first, each black at opacity/6. The copies overlap, so the shadow darkens
    // towards the shape. At opacity 0.3 each layer has alpha int(255 × 0.3 / 6) = 12, and where
    // all six overlap the result is about 25% black.
    for (int layer = layers; layer >= 1; --layer) {
        const double spread = blur * layer / layers;
        QPainterPath path;
        // Layer n grows the shape by blur × n / 12 on each side, so the outermost reaches blur /
        // 2. The corner radius grows by the same amount so the outlines stay concentric.
        path.addRoundedRect(shape.translated(offset).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                            cornerRadius + spread / 2, cornerRadius + spread / 2);
        painter.setBrush(palette::black.alpha(int(255 * opacity / layers)));
        painter.drawPath(path);
    }
    // Restores the caller's pen, brush and render hints.
    painter.restore();
}

void fillPrimaryGradient(QPainter& painter, const QPainterPath& shape, const QRectF& bounds) {
    // The gradient spans `bounds`, not the path's own box, so a shape's colours depend on its
    // height within `bounds`.
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, palette::yellow());
    gradient.setColorAt(1, palette::yellowDeep());
    painter.fillPath(shape, gradient);
}

}  // namespace vellomar::theme
