/*
 * Measures a drag reorder from the current order and each row's height. top adds up the height
 * plus spacing of every earlier row, and rowAt, the offsets and the thresholds are all built from
 * top and height. move changes order_, so later measurements follow the new order.
 */
#include "window/row_reorder.h"

#include <algorithm>

namespace vellomar {

RowReorder::RowReorder(QList<Platform> order, QMap<Platform, double> heights)
    : order_(std::move(order)), heights_(std::move(heights)) {}

double RowReorder::height(int index) const { return heights_.value(order_.at(index), fallbackHeight); }

double RowReorder::top(int index) const {
    double y = 0;
    // With heights 40 and 60, top(2) is 40+6+60+6 = 112.
    for (int row = 0; row < index; ++row) {
        y += height(row) + spacing;
    }
    return y;
}

int RowReorder::rowAt(double y) const {
    if (order_.isEmpty()) {
        return -1;
    }
    for (int row = 0; row < order_.size(); ++row) {
        // Each row owns the spacing below it, as the fixed pitch did.
        if (y < top(row) + height(row) + spacing) {
            return row;
        }
    }
    // A y below every row clamps to the last row; a negative y is caught by row 0 in the loop.
    return static_cast<int>(order_.size()) - 1;
}

// top(0) is always 0, so this is minus the row's own top.
double RowReorder::minOffset(int index) const { return top(0) - top(index); }

double RowReorder::maxOffset(int index) const {
    const int last = static_cast<int>(order_.size()) - 1;
    // The distance from this row's bottom edge to the last row's bottom edge, which is 0 for the
    // last row.
    return (top(last) + height(last)) - (top(index) + height(index));
}

double RowReorder::thresholdDown(int index) const {
    // The last row has no row below it, so it measures against its own height: a height of 40
    // gives (40+6)/2 = 23.
    const int next = std::min(index + 1, static_cast<int>(order_.size()) - 1);
    return (height(next) + spacing) / 2;
}

double RowReorder::thresholdUp(int index) const {
    const int previous = std::max(index - 1, 0);
    return (height(previous) + spacing) / 2;
}

void RowReorder::move(int from, int to) { order_.move(from, to); }

}  // namespace vellomar
