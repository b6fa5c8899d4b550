/*
 * Paints plain text in one colour as wrapped lines capped at maxLines. shownLines computes those
 * lines, and both heightForWidth and paintEvent use it, so the measured text and the drawn text
 * agree. A one-line label is elided and keeps a fixed height; any other label reports
 * height-for-width to its layout.
 */
#include "ui/panels/clamped_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace vellomar {

ClampedLabel::ClampedLabel(const QString& text, const QFont& font, const QColor& color, int maxLines, QWidget* parent)
    : QLabel(parent), color_(color), maxLines_(maxLines) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
    // One line never grows, so its vertical policy is Fixed and it needs no height-for-width; more
    // lines ask for at least their wrapped height.
    QSizePolicy policy(QSizePolicy::Preferred, maxLines == 1 ? QSizePolicy::Fixed : QSizePolicy::Minimum);
    policy.setHeightForWidth(maxLines != 1);
    setSizePolicy(policy);
}

void ClampedLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

QStringList ClampedLabel::shownLines(int width) const {
    const QFontMetrics metrics(font());
    // The width is raised to at least 1, so a zero or negative layout width still yields lines.
    width = std::max(width, 1);
    if (maxLines_ == 1) {
        return {metrics.elidedText(text(), Qt::ElideRight, width)};
    }
    QStringList lines;
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines 3, the first two layout lines are kept as laid out and the third takes all
        // text from its start, elided; maxLines 0 never enters this branch and wraps without
        // limit.
        if (maxLines_ > 0 && lines.size() == maxLines_ - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            const QString rest = text().mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // If the layout created no line, one empty line keeps heightForWidth at one line's height.
    if (lines.isEmpty()) lines.append(QString());
    return lines;
}

QSize ClampedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + 1;
    // A multi-line label prefers at most 320 px wide, with the height its lines need at 320 px.
    return {maxLines_ == 1 ? width : std::min(width, 320), maxLines_ == 1 ? metrics.height() : heightForWidth(320)};
}

QSize ClampedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {std::min(metrics.horizontalAdvance(text()) + 1, 24), metrics.height()};
}

int ClampedLabel::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    const auto lines = shownLines(width);
    // N lines take N line spacings minus the last line's leading: 2 lines with spacing 16 and
    // leading 1 give 31.
    return int(lines.size()) * metrics.lineSpacing() - metrics.leading();
}

void ClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    const QFontMetrics metrics(font());
    int y = 0;
    // Each line gets its own font-height box and the next starts one line spacing lower, as
    // heightForWidth counts; only the horizontal part of the alignment is used.
    for (const QString& line : shownLines(width())) {
        painter.drawText(QRect(0, y, width(), metrics.height()),
                         int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

}  // namespace vellomar
