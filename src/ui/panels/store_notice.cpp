/*
 * Builds and draws the warning box a panel shows for its store's notice. The constructor sets up a
 * symbol and a wrapping label and starts hidden. setNotice fills in the text and shows the box
 * only for a non-empty notice. paintEvent draws a rounded card with a faint alarm-coloured border
 * inside the contents rect, leaving the gap above it unpainted.
 */
#include "ui/panels/store_notice.h"

#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/panels/symbol_view.h"
#include "window/wrap_points.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {
namespace {

// Dark enough to read on the panels' blue, as the ink is.
QColor alarm() { return palette::alarmDark(); }

}  // namespace

StoreNotice::StoreNotice(int gapAbove, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("store_notice"));
    // The gap is a contents margin, so it lies outside contentsRect and outside the painted box.
    setContentsMargins(0, gapAbove, 0, 0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14, alarm(), this);
    row->addWidget(symbol, 0, Qt::AlignTop);
    text_ = plainLabel(QString(), theme::font(12), palette::ink(), this);
    text_->setObjectName(QStringLiteral("store_notice_text"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(text_, 1);
    hide();
}

void StoreNotice::setNotice(const QString& notice) {
    notice_ = notice;
    // The label shows a wrap-marked copy, while notice() and the accessible names keep the raw
    // sentence.
    text_->setText(WrapPoints::marked(notice));
    text_->setAccessibleName(notice);
    setAccessibleName(notice);
    setVisible(!notice.isEmpty());
}

void StoreNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the 1-pixel border falls on whole pixels rather than being split
    // across two.
    const QRectF box = QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, palette::cardFill());
    QColor border = alarm();
    border.setAlphaF(0.6f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

}  // namespace vellomar
