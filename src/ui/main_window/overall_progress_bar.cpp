/*
 * Draws the batch's displayed progress as a rounded bar that doubles as a cancel button. The fill
 * animates toward the run's displayedProgress. The hover flag is kept in the shared WindowPanels
 * rather than in the widget. Enter and leave write that flag, and its change signal starts the red
 * colour fade and swaps the percentage for a cancel mark. The accessible name is rebuilt whenever
 * the progress or the hover changes.
 */
#include "ui/main_window/overall_progress_bar.h"

#include "ui/look/motion.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "window/content_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

OverallProgressBar::OverallProgressBar(ContentView& view, QWidget* parent)
    : QAbstractButton(parent), view_(view), shown_(this, view.run().displayedProgress()), hover_(this) {
    setObjectName(QStringLiteral("overall_progress_bar"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(40);
    connect(&view_.run(), &BatchRun::displayedProgressChanged, this, &OverallProgressBar::follow);
    connect(&view_.panels(), &WindowPanels::overallBarHoveredChanged, this, [this] {
        // The colours fade over 0.2 s; the mark and the figure swap at once.
        hover_.moveTo(view_.panels().overallBarHovered() ? 1.0 : 0.0, std::chrono::milliseconds(200));
        updateAccessibleName();
        update();
    });
    // Jumps rather than fades, so a bar made while the flag is already set starts red.
    hover_.jumpTo(view_.panels().overallBarHovered() ? 1.0 : 0.0);
    lastTarget_ = view_.run().displayedProgress();
    updateAccessibleName();
}

void OverallProgressBar::follow() {
    const int target = view_.run().displayedProgress();
    // Rising moves with the bar's own 0.5 s; a return to 0 takes 0.2 s.
    shown_.moveTo(target, std::chrono::milliseconds(target >= lastTarget_ ? 500 : 200), QEasingCurve::Linear);
    // Kept after moving, so the next call compares against this target rather than the animated
    // value.
    lastTarget_ = target;
    updateAccessibleName();
}

void OverallProgressBar::updateAccessibleName() {
    setAccessibleName(QStringLiteral("Cancel all uploads, %1%").arg(view_.run().displayedProgress()));
}

void OverallProgressBar::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    view_.panels().setOverallBarHovered(true);
}

void OverallProgressBar::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    view_.panels().setOverallBarHovered(false);
}

void OverallProgressBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void OverallProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = view_.panels().overallBarHovered();
    // The animated hover amount, 0 to 1, is the blend toward red for every colour below.
    const double red = hover_.value();
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    // The clip keeps the fill's rounded ends inside the outer shape, so a thin early fill is cut
    // to the bar's curve.
    painter.setClipPath(shape);
    painter.fillPath(shape, theme::blend(palette::deepBlue(), palette::alarmDark(), red));
    // For example, a 239 px bar at 50 % fills 119.5 px. Animated values outside 0 to 100 are
    // clamped to empty or full.
    const double width = bounds.width() * std::clamp(shown_.value(), 0.0, 100.0) / 100.0;
    if (width > 0) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 0, width, bounds.height()), 8, 8);
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, theme::blend(palette::amber(), palette::alarmRed(), red));
        gradient.setColorAt(1, theme::blend(palette::amber(), palette::alarmRedDeep(), red));
        painter.fillPath(fill, gradient);
    }
    const QColor ink = palette::ink();
    // Uses the flag, not the animated amount, so the mark and the figure swap at once while the
    // colours still fade.
    if (hovered) {
        symbols::paint(painter, QRectF(bounds.center().x() - 8, bounds.center().y() - 8, 16, 16),
                       QStringLiteral("xmark.circle.fill"), palette::ink(0.9));
    } else {
        painter.setFont(theme::monospacedDigitsFont(13, QFont::DemiBold));
        painter.setPen(ink);
        painter.drawText(bounds, Qt::AlignCenter, QStringLiteral("%1%").arg(view_.run().displayedProgress()));
    }
}

}  // namespace vellomar
