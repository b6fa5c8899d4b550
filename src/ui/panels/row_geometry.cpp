/*
 * Keeps each row's height and a running sum of row tops that is rebuilt lazily. A mutator only
 * lowers firstStaleTop_, and each query (top, contentHeight, rowAt) first calls updateTops to redo
 * the sums from that row on. Anchors hold the view's position as a row and an offset, so
 * anchoredValue can work the scroll value out again once heights or rows change.
 */
#include "ui/panels/row_geometry.h"

#include <algorithm>
#include <climits>

namespace vellomar {

void RowGeometry::setMargins(qint64 above, int below) {
    above_ = above;
    below_ = below;
}

void RowGeometry::reset(int count) {
    const std::size_t rows = std::size_t(count);
    // Room for the rows to come: a new row then moves the cache instead of copying it anew.
    heights_.reserve(rows + rows / 8 + 64);
    tops_.reserve(rows + rows / 8 + 65);
    heights_.assign(rows, -1);
    estimate_ = 0;
    firstStaleTop_ = 0;
}

bool RowGeometry::setWidth(int width) {
    if (width == width_) return false;
    width_ = width;
    reset(count());
    return true;
}

bool RowGeometry::setHeight(int row, int height) {
    bool changed = false;
    if (estimate_ == 0) {
        // Rows never measured count as high as the first card measured.
        estimate_ = height;
        // A new estimate moves every unmeasured row, so every top is stale from the first row.
        firstStaleTop_ = 0;
        changed = true;
    }
    if (heights_[std::size_t(row)] != height) {
        heights_[std::size_t(row)] = height;
        firstStaleTop_ = std::min(firstStaleTop_, row);
        changed = true;
    }
    return changed;
}

int RowGeometry::height(int row) const {
    const int measured = heights_[std::size_t(row)];
    if (measured >= 0) return measured;
    return estimate_ > 0 ? estimate_ : firstEstimate;
}

void RowGeometry::updateTops() {
    const int rows = count();
    tops_.resize(std::size_t(rows) + 1);
    // Only rows from the first stale one are summed again: with spacing 8 and heights 100 and 96,
    // tops_ becomes 0, 108, 212.
    for (int row = firstStaleTop_; row < rows; ++row) {
        tops_[std::size_t(row) + 1] = tops_[std::size_t(row)] + height(row) + spacing_;
    }
    firstStaleTop_ = rows;
}

qint64 RowGeometry::top(int row) {
    updateTops();
    return above_ + tops_[std::size_t(row)];
}

qint64 RowGeometry::contentHeight() {
    updateTops();
    // The last entry includes the spacing after the last row, which is taken off here; with no
    // rows the height is 0, not minus the spacing.
    const qint64 rows = heights_.empty() ? 0 : tops_.back() - spacing_;
    return above_ + rows + below_;
}

int RowGeometry::rowAt(qint64 y) {
    updateTops();
    const int rows = count();
    const auto after = std::upper_bound(tops_.begin(), tops_.begin() + rows, y - above_);
    // upper_bound finds the first top past y, and the row before it holds y. A y above the first
    // row clamps to 0, a y past the end to the last row, and an empty list gives 0.
    return std::clamp(int(after - tops_.begin()) - 1, 0, std::max(0, rows - 1));
}

void RowGeometry::insertRows(int first, int last) {
    const int count = last - first + 1;
    heights_.insert(heights_.begin() + first, std::size_t(count), -1);
    firstStaleTop_ = std::min(firstStaleTop_, first);
    // An anchored row at or after the inserted ones moves down by their count, so it still names
    // the same card.
    if (anchor_ == Anchor::row && anchorRow_ >= first) anchorRow_ += count;
}

void RowGeometry::removeRows(int first, int last) {
    heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
    firstStaleTop_ = std::min(firstStaleTop_, first);
    if (anchor_ == Anchor::row && anchorRow_ > last) {
        anchorRow_ -= last - first + 1;
    } else if (anchor_ == Anchor::row && anchorRow_ >= first) {
        // The anchored row itself was removed: the row that now takes its place is held.
        anchorRow_ = first;
    }
}

void RowGeometry::anchorAt(int value) {
    anchor_ = Anchor::value;
    anchorValue_ = value;
}

void RowGeometry::anchorAtEnd() { anchor_ = Anchor::end; }

void RowGeometry::anchorRow(int row, int shift) {
    anchor_ = Anchor::row;
    anchorRow_ = row;
    anchorShift_ = shift;
}

void RowGeometry::anchorFrom(int value) {
    // With no rows, or with the view's top in the top margin, there is no row to hold, so the
    // plain value is kept.
    if (heights_.empty() || value < above_) {
        anchorAt(value);
        return;
    }
    const int row = rowAt(value);
    // The shift is the row's top minus the value, zero or below: a row at 300 under a view at 340
    // gives -40, and anchoredValue later returns that top plus 40.
    anchorRow(row, int(top(row) - value));
}

int RowGeometry::anchoredValue(int viewportHeight) {
    const qint64 maximum = std::max<qint64>(0, contentHeight() - viewportHeight);
    qint64 value = anchorValue_;
    if (anchor_ == Anchor::end) {
        value = maximum;
    } else if (anchor_ == Anchor::row && !heights_.empty()) {
        // Rows may have gone since the anchor was set, so the anchor is kept on the last row there
        // is.
        anchorRow_ = std::min(anchorRow_, count() - 1);
        value = top(anchorRow_) - anchorShift_;
    }
    return int(std::clamp<qint64>(value, 0, std::min<qint64>(maximum, INT_MAX)));
}

}  // namespace vellomar
