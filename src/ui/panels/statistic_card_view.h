#pragma once

#include "window/statistics_cards.h"

#include <QWidget>

namespace vellomar {

// One statistics card: its title line (with an accent dot when the card has a
// colour) over a box of rows, each a figure, a percentage bar or a count with
// its share.
class StatisticCardView : public QWidget {
    Q_OBJECT
public:
    explicit StatisticCardView(const StatisticCard& card, QWidget* parent = nullptr);
    const StatisticCard& card() const { return card_; }

private:
    StatisticCard card_;
};

// The bar of a percentage row: a track with the amber fill over its leading part.
class PercentBar : public QWidget {
    Q_OBJECT
public:
    explicit PercentBar(double percent, QWidget* parent = nullptr);
    // The fill's width on a track `trackWidth` wide; never below 0.
    static double fillWidth(double trackWidth, double percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_;
};

}  // namespace vellomar
