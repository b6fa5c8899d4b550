/*
 * A TextButton that copies its message to the clipboard when clicked and shows "Copied!" until a
 * scheduled reset 1.5 s later. setCopied drives both the base class's text and colour and an
 * animated value. paintEvent ignores the single text and draws both labels at opacities taken from
 * that animated value, so they cross-fade.
 */
#include "ui/main_window/copy_button.h"

#include "ui/controls/focus_ring.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/scheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <tuple>

namespace vellomar {

namespace {

const QString copyLabel = QStringLiteral("Copy");
const QString copiedLabel = QStringLiteral("Copied!");

QColor copyColour() { return palette::alarmRed(0.7); }
QColor copiedColour() { return palette::successGreen(0.9); }

}  // namespace

CopyButton::CopyButton(Scheduler& scheduler, QWidget* parent)
    : TextButton(copyLabel, theme::font(9, QFont::Medium), copyColour(), parent),
      scheduler_(scheduler),
      copiedLook_(this) {
    setObjectName(QStringLiteral("copy_button"));
    setAccessibleName(copyLabel);
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

// The extra width and the one pixel of height give room for the label drawn one pixel lower in
// paintEvent.
QSize CopyButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {std::max(metrics.horizontalAdvance(copyLabel), metrics.horizontalAdvance(copiedLabel)) + 2,
            metrics.height() + 1};
}

// The message is whatever setMessage last stored; empty until then.
void CopyButton::copy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(message_);
    setCopied(true);
    // Each click has its own reset, at its own time.
    scheduler_.schedule(std::chrono::milliseconds(1500), this, [this] { setCopied(false); });
}

// Text and colour are kept in step for accessibility and the base class. The visible cross-fade
// comes from copiedLook_.
void CopyButton::setCopied(bool copied) {
    copied_ = copied;
    setText(copied ? copiedLabel : copyLabel);
    setAccessibleName(text());
    setColor(copied ? copiedColour() : copyColour());
    copiedLook_.moveTo(copied ? 1.0 : 0.0, std::chrono::milliseconds(copied ? 150 : 200));
}

void CopyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const double shown = copiedLook_.value();
    const double dim = isEnabled() ? 1.0 : 0.5;
    // One point of room above the label.
    const QRect area = rect().adjusted(0, 1, 0, 0);
    // "Copy" at 1 − shown and "Copied!" at shown, each dimmed to half when disabled. A label at
    // zero opacity is skipped.
    for (const auto& [label, colour, opacity] :
         {std::tuple{copyLabel, copyColour(), 1.0 - shown}, std::tuple{copiedLabel, copiedColour(), shown}}) {
        if (opacity <= 0) continue;
        painter.setOpacity(opacity * dim);
        painter.setPen(colour);
        painter.drawText(area, Qt::AlignCenter, label);
    }
    painter.setOpacity(1.0);
    // Opacity is reset first so the focus underline is never faded with the labels.
    if (focus_ring::shown(*this)) focus_ring::paintUnderline(painter, QRectF(rect()));
}

}  // namespace vellomar
