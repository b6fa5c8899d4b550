/*
 * Builds the widget for one statistics card and lets it update in place. The constructor lays out
 * a title line over a framed box and turns each row into a value, bar, tag or rule widget. For
 * every row it records, in a Figures entry at the same index, the labels and bar that can change
 * later. countTo then walks a new card's rows alongside those entries and pushes new text, counts
 * and percentages into them, but only when the card keeps the same shape. PercentBar draws a
 * rounded track with an amber fill in proportion to its percentage.
 */
#include "ui/panels/statistic_card_view.h"

#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/panels/card_frame.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/counting_label.h"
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

QColor ink() { return palette::ink(); }
QColor muted() { return palette::mutedInk(); }
QColor leader() { return palette::mutedInk(0.28); }

// A dot that paints itself in the card's accent colour at a fixed 8 by 8 size; it never shows
// label text.
class AccentDot : public QLabel {
public:
    AccentDot(const QColor& color, QWidget* parent) : QLabel(parent), color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        // The ellipse fills the whole widget rect, so the fixed size is the dot's diameter.
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

// A figure of a row: counts to its new value when the panel shows a change.
CountingLabel* figure(CountingLabel::Writer write, double value, const QString& spokenPrefix, const QFont& font,
                      const QColor& color, QWidget* parent) {
    // The writer and spoken prefix go to CountingLabel as given. The fixed size policy keeps the
    // figure at its hinted width, so the leader line or stretch beside it takes the spare room.
    auto* label = new CountingLabel(std::move(write), value, spokenPrefix, parent);
    label->setFont(font);
    setTextColour(label, color);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The "Label: " prefix shared by a row's accessible names; a row labelled Uploads gives "Uploads:
// ", so a text value of Weekly reads "Uploads: Weekly".
QString labelled(const StatisticRow& row) { return row.label + QStringLiteral(": "); }

// Percentages are always written by StatisticsCards::percentText, whatever the row's format says.
CountingLabel* percentFigure(const StatisticRow& row, const QString& spokenPrefix, const QFont& font,
                             const QColor& color, QWidget* parent) {
    return figure(&StatisticsCards::percentText, row.percent, spokenPrefix, font, color, parent);
}

// A value row is the label, a leader line with stretch factor 1 that soaks up spare width, then
// the value at its fixed width.
QWidget* valueRow(const StatisticRow& row, StatisticCardView::Figures& figures, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("stat_row"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new ClampedLabel(row.label, theme::font(13), ink(), 1, widget);
    label->setObjectName(QStringLiteral("stat_label"));
    layout->addWidget(label);
    layout->addWidget(new LeaderLine(leader(), 6, widget), 1);
    const QFont font = theme::monospacedDigitsFont(13, QFont::DemiBold);
    QLabel* value = nullptr;
    // Exactly one of figures.text and figures.value is set for a value row, and countTo updates
    // whichever one is non-null.
    if (row.format == StatisticRow::Format::text) {
        // Words, not a figure: a change shows at once.
        value = plainLabel(row.value, font, ink(), widget);
        value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        value->setAccessibleName(labelled(row) + row.value);
        figures.text = value;
    } else {
        // The format is copied into the lambda by value, so the writer keeps working after `row`,
        // a reference into the constructor's argument, has gone.
        const StatisticRow::Format format = row.format;
        figures.value = figure([format](double shown) { return StatisticsCards::figureText(format, shown); },
                               row.figure, labelled(row), font, ink(), widget);
        value = figures.value;
    }
    // Both branches give the value the name "stat_value", so a lookup by object name finds it
    // whichever kind was built.
    value->setObjectName(QStringLiteral("stat_value"));
    layout->addWidget(value);
    return widget;
}

// A bar row puts the label and percentage on one line with a stretch between them and the
// full-width bar below. Both figures.value and figures.bar follow row.percent.
QWidget* barRow(const StatisticRow& row, StatisticCardView::Figures& figures, QWidget* parent) {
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
    figures.value = percentFigure(row, labelled(row), theme::monospacedDigitsFont(12, QFont::DemiBold), ink(), widget);
    figures.value->setObjectName(QStringLiteral("stat_value"));
    top->addWidget(figures.value);
    layout->addLayout(top);
    figures.bar = new PercentBar(row.percent, widget);
    layout->addWidget(figures.bar);
    return widget;
}

// A tag row is the label, a leader line, the count, then the count's share in a smaller muted
// font. It sets figures.count and figures.value.
QWidget* tagRow(const StatisticRow& row, StatisticCardView::Figures& figures, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("tag_row"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new ClampedLabel(row.label, theme::font(12), ink(), 1, widget);
    label->setObjectName(QStringLiteral("stat_label"));
    layout->addWidget(label);
    layout->addWidget(new LeaderLine(leader(), 5, widget), 1);
    // The count is always formatted as a count, whatever row.format holds.
    figures.count = figure([](double shown) { return StatisticsCards::figureText(StatisticRow::Format::count, shown); },
                           row.count, labelled(row), theme::monospacedDigitsFont(12, QFont::DemiBold), ink(), widget);
    figures.count->setObjectName(QStringLiteral("stat_count"));
    layout->addWidget(figures.count);
    // The share's accessible prefix is "<label> share: " rather than "<label>: ", so a screen
    // reader can tell it apart from the count beside it.
    figures.value =
        percentFigure(row, row.label + QStringLiteral(" share: "), theme::monospacedDigitsFont(11), muted(), widget);
    figures.value->setObjectName(QStringLiteral("stat_value"));
    figures.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right alignment with a 36-pixel minimum stops a short share such as "5%" from shrinking its
    // slot, so shares line up at their right edge.
    figures.value->setMinimumWidth(36);
    layout->addWidget(figures.value);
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
    // The dot appears only when accentHex holds a value; without one, the title line starts with
    // the title itself.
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
    // figures_ gets one entry per row, rule rows included (all pointers left null), so its indices
    // line up with card.rows when countTo walks them.
    for (const StatisticRow& row : card.rows) {
        Figures& figures = figures_.emplace_back();
        switch (row.kind) {
        case StatisticRow::Kind::value:
            rows->addWidget(valueRow(row, figures, box));
            break;
        case StatisticRow::Kind::bar:
            rows->addWidget(barRow(row, figures, box));
            break;
        case StatisticRow::Kind::tag:
            rows->addWidget(tagRow(row, figures, box));
            break;
        case StatisticRow::Kind::rule:
            rows->addWidget(PanelChrome::rule(palette::mutedInk(0.25), box));
            break;
        }
    }
    layout->addWidget(box);
}

bool StatisticCardView::countTo(const StatisticCard& card) {
    // Only a card that sameShape accepts against the shown one is taken; any other returns false
    // before a widget or card_ is touched, and the caller builds a new view.
    if (!StatisticsCards::sameShape(card_, card)) return false;
    for (qsizetype i = 0; i < card.rows.size(); ++i) {
        const StatisticRow& row = card.rows.at(i);
        const Figures& figures = figures_.at(i);
        if (figures.text) {
            figures.text->setText(row.value);
            figures.text->setAccessibleName(labelled(row) + row.value);
        }
        if (figures.count) figures.count->setFigure(row.count);
        if (figures.bar) figures.bar->setPercent(row.percent);
        // Which number figures.value counts to depends on the row kind: a value row's figure, or a
        // bar or tag row's percent. For example, a bar row going from 40 to 55 counts its label to
        // 55 while the bar is set to 55 directly.
        if (figures.value) figures.value->setFigure(row.kind == StatisticRow::Kind::value ? row.figure : row.percent);
    }
    // card_ is replaced only after every figure has been updated, so the next sameShape check and
    // card() both see the card now on screen.
    card_ = card;
    return true;
}

// A fixed 5-pixel height and expanding width make the bar span its row.
PercentBar::PercentBar(double percent, QWidget* parent) : QWidget(parent) {
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPercent(percent);
}

void PercentBar::setPercent(double percent) {
    percent_ = percent;
    // The bar shows no text of its own, so its accessible name carries the percentage text.
    setAccessibleName(StatisticsCards::percentText(percent));
    update();
}

double PercentBar::fillWidth(double trackWidth, double percent) {
    // For example, a 200-wide track at 30 percent fills 60. A negative or NaN percentage gives 0
    // rather than a negative rectangle.
    const double width = trackWidth * percent / 100;
    return std::isnan(width) || width < 0 ? 0 : width;
}

void PercentBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, 3, 3);
    painter.fillPath(trackShape, palette::ink(0.12));
    const double fill = fillWidth(track.width(), percent_);
    // A zero fill is skipped, so an empty bar shows only the track and no sliver of amber.
    if (fill > 0) {
        QPainterPath fillShape;
        fillShape.addRoundedRect(QRectF(track.left(), track.top(), fill, track.height()), 3, 3);
        painter.fillPath(fillShape, palette::amber());
    }
}

}  // namespace vellomar
