#pragma once

#include "window/statistics_cards.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace vellomar {

class CountingLabel;
class PercentBar;

// One statistics card: its title line (with an accent dot when the card has a
// colour) over a box of rows, each a figure, a percentage bar or a count with
// its share.
class StatisticCardView : public QWidget {
    Q_OBJECT
public:
    // What a row shows that changes: the figures it counts and the bar.
    struct Figures {
        QLabel* text = nullptr;          // a value row in words
        CountingLabel* value = nullptr;  // a value row's figure, a bar or tag row's percentage
        CountingLabel* count = nullptr;  // a tag row's count
        PercentBar* bar = nullptr;
    };

    explicit StatisticCardView(const StatisticCard& card, QWidget* parent = nullptr);
    const StatisticCard& card() const { return card_; }
    // Shows `card` by counting each figure to its new value; false, changing
    // nothing, when its rows are not the ones shown.
    bool countTo(const StatisticCard& card);

private:
    StatisticCard card_;
    std::vector<Figures> figures_;
};

// The bar of a percentage row: a track with the amber fill over its leading part.
class PercentBar : public QWidget {
    Q_OBJECT
public:
    explicit PercentBar(double percent, QWidget* parent = nullptr);
    void setPercent(double percent);
    // The fill's width on a track `trackWidth` wide; never below 0.
    static double fillWidth(double trackWidth, double percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_;
};

}  // namespace vellomar
