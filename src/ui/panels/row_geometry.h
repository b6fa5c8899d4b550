#pragma once

#include <QtGlobal>

#include <vector>

namespace vellomar {

// Where the rows of a card list lie, for one column width. A row's height is
// known once its card was measured; rows not yet measured count as high as the
// first card measured at this width, so no change ever measures the whole
// list. A new width forgets every height. The view's position is kept as an
// anchor: a row and how far its top lies below the view's top, a fixed
// position, or the end. While heights above an anchored row become known, or
// rows come and go above it, that row stays where it is in the view.
class RowGeometry {
public:
    // The height every row counts as before any card was measured.
    static constexpr int firstEstimate = 96;

    explicit RowGeometry(int spacing) : spacing_(spacing) {}

    int count() const { return int(heights_.size()); }
    int width() const { return width_; }
    // Space above the first row and below the last.
    void setMargins(qint64 above, int below);

    // Starts again with `count` rows, none measured.
    void reset(int count);
    // A new width forgets every height; says whether the width changed.
    bool setWidth(int width);
    // A card's measured height; says whether any row moved.
    bool setHeight(int row, int height);
    int height(int row) const;
    // The row's top within the content.
    qint64 top(int row);
    qint64 contentHeight();
    // The row at `y` of the content, clamped to the rows there are.
    int rowAt(qint64 y);

    // Rows first to last, both included, as the model's signals give them.
    void insertRows(int first, int last);
    void removeRows(int first, int last);

    void anchorAt(int value);
    void anchorAtEnd();
    // Keeps `row` `shift` below the view's top.
    void anchorRow(int row, int shift);
    // Keeps the row at the view's top where it is now, the view being at `value`.
    void anchorFrom(int value);
    // The view's position the anchor asks for, within what a view this high can show.
    int anchoredValue(int viewportHeight);

private:
    enum class Anchor { value, row, end };

    void updateTops();

    int spacing_;
    qint64 above_ = 0;
    int below_ = 0;
    int width_ = -1;
    int estimate_ = 0;
    // Per row: its measured height, or -1 until its card was measured.
    std::vector<int> heights_;
    // tops_[row]: the row's top below the first row's, each row with the spacing after it.
    std::vector<qint64> tops_{0};
    int firstStaleTop_ = 0;
    Anchor anchor_ = Anchor::value;
    int anchorValue_ = 0;
    int anchorRow_ = 0;
    int anchorShift_ = 0;
};

}  // namespace vellomar
