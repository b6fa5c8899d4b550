#include "ui/panels/row_geometry.h"

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

constexpr int spacing = 10;
constexpr int viewHeight = 600;

// `count` rows at width 400 with 28 above and below, the first measured `first` high.
RowGeometry measured(int count, int first = 50) {
    RowGeometry rows(spacing);
    rows.setMargins(28, 28);
    rows.reset(count);
    rows.setWidth(400);
    rows.setHeight(0, first);
    return rows;
}

// Where the row's top shows in the view.
qint64 shownAt(RowGeometry& rows, int row) { return rows.top(row) - rows.anchoredValue(viewHeight); }

TEST(RowGeometryTest, TheTopRowStaysPutWhileHeightsAboveBecomeKnownAndRowsComeAndGo) {
    RowGeometry rows = measured(100);
    // Scrolled until row 40 starts 7 above the view's top.
    rows.anchorFrom(int(rows.top(40)) + 7);
    ASSERT_EQ(shownAt(rows, 40), -7);

    for (int row = 1; row < 40; ++row) EXPECT_TRUE(rows.setHeight(row, 50 + row));
    EXPECT_EQ(shownAt(rows, 40), -7);
    EXPECT_EQ(rows.top(40), 28 + 40 * (50 + spacing) + 39 * 40 / 2);

    rows.insertRows(0, 2);
    EXPECT_EQ(shownAt(rows, 43), -7);
    rows.removeRows(5, 9);
    EXPECT_EQ(shownAt(rows, 38), -7);
    // When the row itself goes, the row that takes its place shows there.
    rows.removeRows(30, 40);
    EXPECT_EQ(shownAt(rows, 30), -7);
    EXPECT_EQ(rows.count(), 100 + 3 - 5 - 11);

    // Measuring a row again at its height moves nothing (the first row, moved down by the inserts).
    EXPECT_FALSE(rows.setHeight(3, 50));
}

TEST(RowGeometryTest, RowsNotMeasuredCountAsTheFirstMeasuredAtTheWidth) {
    RowGeometry rows(spacing);
    rows.reset(3);
    EXPECT_TRUE(rows.setWidth(400));
    EXPECT_EQ(rows.height(2), RowGeometry::firstEstimate);
    rows.setHeight(0, 80);
    rows.setHeight(1, 120);
    EXPECT_EQ(rows.height(2), 80);
    EXPECT_EQ(rows.contentHeight(), 80 + spacing + 120 + spacing + 80);
    EXPECT_EQ(rows.rowAt(80 + spacing + 119), 1);
    EXPECT_EQ(rows.rowAt(100000), 2);

    // A new width forgets every height; the first measured there is the new estimate.
    EXPECT_FALSE(rows.setWidth(400));
    EXPECT_TRUE(rows.setWidth(300));
    EXPECT_EQ(rows.height(1), RowGeometry::firstEstimate);
    rows.setHeight(1, 150);
    EXPECT_EQ(rows.height(0), 150);
    EXPECT_EQ(rows.top(2), 2 * (150 + spacing));
}

TEST(RowGeometryTest, TheViewStaysWithinTheContent) {
    RowGeometry rows = measured(20);
    const int end = int(rows.contentHeight()) - viewHeight;
    rows.anchorAtEnd();
    EXPECT_EQ(rows.anchoredValue(viewHeight), end);
    rows.anchorAt(end + 500);
    EXPECT_EQ(rows.anchoredValue(viewHeight), end);
    // Above the first row the view keeps its own position, not a row's.
    rows.anchorFrom(20);
    rows.insertRows(0, 2);
    EXPECT_EQ(rows.anchoredValue(viewHeight), 20);
    // Rows gone below the view pull it up to the new end.
    rows.anchorRow(21, 0);
    rows.removeRows(5, 21);
    EXPECT_EQ(rows.anchoredValue(viewHeight), std::max(0, int(rows.contentHeight()) - viewHeight));

    RowGeometry none(spacing);
    none.setMargins(28, 28);
    none.reset(0);
    EXPECT_EQ(none.contentHeight(), 56);
    EXPECT_EQ(none.anchoredValue(viewHeight), 0);
}

}  // namespace
}  // namespace vellomar::testing
