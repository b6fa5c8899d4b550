#pragma once

#include "core/models/platform.h"

#include <QList>
#include <QMap>

namespace vellomar {

// The arithmetic of dragging a platform row to a new place, measured on the
// rows as laid out: a row that shows a failure message is taller than the
// others, so slots are found from each row's own height, not a fixed pitch.
// With rows of equal height h the swap threshold is half of h plus the spacing.
class RowReorder {
public:
    static constexpr double spacing = 6;

    // `heights` holds each row's height; a platform missing from it counts as `fallbackHeight`.
    RowReorder(QList<Platform> order, QMap<Platform, double> heights);

    static constexpr double fallbackHeight = 40;

    const QList<Platform>& order() const { return order_; }
    double top(int index) const;
    double height(int index) const;
    // The row under `y` (the stack's own coordinates), clamped to the rows; -1 when there are none.
    int rowAt(double y) const;
    // How far the row at `index` may travel up (negative) and down before it passes the end slots.
    double minOffset(int index) const;
    double maxOffset(int index) const;
    // The travel past which the row at `index` takes its neighbour's slot in that direction.
    double thresholdDown(int index) const;
    double thresholdUp(int index) const;
    // Moves the entry at `from` to `to` (both valid).
    void move(int from, int to);

private:
    QList<Platform> order_;
    QMap<Platform, double> heights_;
};

}  // namespace vellomar
