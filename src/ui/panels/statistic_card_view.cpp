#include "ui/panels/statistic_card_view.h"

#include "ui/controls/plain_label.h"
#include "ui/look/theme.h"
#include "ui/panels/card_frame.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/leader_line.h"
#include "ui/panels/panel_chrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vellomar {
namespace {

QColor ink() { return theme::hex(QStringLiteral("#0a2a35")); }
QColor muted() { return theme::hex(QStringLiteral("#1a6a85")); }
QColor leader() { return theme::hex(QStringLiteral("#1a6a85"), 0.28); }

class AccentDot : public QLabel {
public:
    AccentDot(const QColor& color, QWidget* parent) : QLabel(parent), color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

QLabel* figure(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(text, font, color, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QWidget* valueRow(const StatisticRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("stat_row"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new ClampedLabel(row.label, theme::font(13), ink(), 1, widget);
    label->setObjectName(QStringLiteral("stat_label"));
    layout->addWidget(label);
    layout->addWidget(new LeaderLine(leader(), 6, widget), 1);
    QLabel* value = figure(row.value, theme::monospacedDigitsFont(13, QFont::DemiBold), ink(), widget);
    value->setObjectName(QStringLiteral("stat_value"));
    value->setAccessibleName(row.label + QStringLiteral(": ") + row.value);
    layout->addWidget(value);
    return widget;
}

QWidget* barRow(const StatisticRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("bar_row"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* top = new QHBoxLayout();
    auto* label = plainLabel(row.label, theme::font(12), ink(), widget);
    label->setObjectName(QStringLiteral("stat_label"));
    top->addWidget(label);
    top->addStretch(1);
    QLabel* value = figure(row.value, theme::monospacedDigitsFont(12, QFont::DemiBold), ink(), widget);
    value->setObjectName(QStringLiteral("stat_value"));
    value->setAccessibleName(row.label + QStringLiteral(": ") + row.value);
    top->addWidget(value);
    layout->addLayout(top);
    layout->addWidget(new PercentBar(row.percent, widget));
    return widget;
}

QWidget* tagRow(const StatisticRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("tag_row"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new ClampedLabel(row.label, theme::font(12), ink(), 1, widget);
    label->setObjectName(QStringLiteral("stat_label"));
    layout->addWidget(label);
    layout->addWidget(new LeaderLine(leader(), 5, widget), 1);
    QLabel* count = figure(QString::number(row.count), theme::monospacedDigitsFont(12, QFont::DemiBold), ink(), widget);
    count->setObjectName(QStringLiteral("stat_count"));
    count->setAccessibleName(row.label + QStringLiteral(": ") + QString::number(row.count));
    layout->addWidget(count);
    QLabel* percent = figure(row.value, theme::monospacedDigitsFont(11), muted(), widget);
    percent->setObjectName(QStringLiteral("stat_value"));
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percent->setMinimumWidth(36);
    percent->setAccessibleName(row.label + QStringLiteral(" share: ") + row.value);
    layout->addWidget(percent);
    return widget;
}

}  // namespace

StatisticCardView::StatisticCardView(const StatisticCard& card, QWidget* parent) : QWidget(parent), card_(card) {
    setObjectName(QStringLiteral("stat_card"));
    setAccessibleName(card.title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* titleLine = new QHBoxLayout();
    titleLine->setSpacing(5);
    if (card.accentHex) {
        auto* dot = new AccentDot(theme::hex(*card.accentHex), this);
        dot->setObjectName(QStringLiteral("stat_accent"));
        dot->setAccessibleName(card.title);
        titleLine->addWidget(dot);
    }
    QFont titleFont = theme::font(10, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    auto* title = plainLabel(card.title, titleFont, muted(), this);
    title->setObjectName(QStringLiteral("stat_title"));
    titleLine->addWidget(title);
    titleLine->addStretch(1);
    layout->addLayout(titleLine);

    auto* box = new CardFrame(this);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(10);
    for (const StatisticRow& row : card.rows) {
        switch (row.kind) {
        case StatisticRow::Kind::value:
            rows->addWidget(valueRow(row, box));
            break;
        case StatisticRow::Kind::bar:
            rows->addWidget(barRow(row, box));
            break;
        case StatisticRow::Kind::tag:
            rows->addWidget(tagRow(row, box));
            break;
        case StatisticRow::Kind::rule:
            rows->addWidget(PanelChrome::rule(theme::hex(QStringLiteral("#1a6a85"), 0.25), box));
            break;
        }
    }
    layout->addWidget(box);
}

PercentBar::PercentBar(double percent, QWidget* parent) : QWidget(parent), percent_(percent) {
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::asprintf("%.0f%%", percent));
}

double PercentBar::fillWidth(double trackWidth, double percent) {
    const double width = trackWidth * percent / 100;
    return std::isnan(width) || width < 0 ? 0 : width;
}

void PercentBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, 3, 3);
    painter.fillPath(trackShape, theme::hex(QStringLiteral("#0a2a35"), 0.12));
    const double fill = fillWidth(track.width(), percent_);
    if (fill > 0) {
        QPainterPath fillShape;
        fillShape.addRoundedRect(QRectF(track.left(), track.top(), fill, track.height()), 3, 3);
        painter.fillPath(fillShape, theme::amber());
    }
}

}  // namespace vellomar
