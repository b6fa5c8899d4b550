/*
 * Checks where WrapPoints allows file names and paths to break: after '-', '_' and path
 * separators, and before an extension dot. It never breaks ordinary sentences, a leading dot, or
 * spaced dashes. Each case also checks that unmarked restores the original text.
 */
#include "window/wrap_points.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

// '|' shows where a line may break.
TEST(WrapPointsTest, BreaksFileNamesAndPathsAtTheirSeparatorsOnly) {
    const struct {
        const char* text;
        const char* marked;
    } cases[] = {
        {"harbour-sunrise.mp4", "harbour-|sunrise|.mp4"},
        {"night_market 2.final.mov", "night_|market 2|.final|.mov"},
        {"/home/ana/.local/share/Vellomar/history.sqlite", "/home/|ana/|.local/|share/|Vellomar/|history|.sqlite"},
        {"C:\\clips\\a.mp4", "C:\\|clips\\|a|.mp4"},
        {"Nothing was changed. Try again.", "Nothing was changed. Try again."},
        {".hidden", ".hidden"},
        {"clip..mp4", "clip|..mp4"},
        {"a - b_ -c", "a - b_ -c"},
        {"", ""},
        {"x", "x"},
    };
    for (const auto& testCase : cases) {
        const QString text = QString::fromUtf8(testCase.text);
        QString shown = WrapPoints::marked(text);
        EXPECT_EQ(WrapPoints::unmarked(shown), text);
        // Swaps the invisible mark for '|' so it can be compared with the readable expectations.
        shown.replace(WrapPoints::mark, u'|');
        EXPECT_EQ(shown, QString::fromUtf8(testCase.marked)) << testCase.text;
    }
}

}  // namespace
}  // namespace vellomar
