/*
 * Tests the tag text helpers and grapheme counting. cleanedTags prepares the comma-separated tags
 * field for upload, splitTags yields the user's own entries for counting, tagsMode classifies user
 * tags against the default list, and trimSpacesAndTabs trims horizontal white space only.
 */
#include "core/graphemes.h"
#include "window/form_text.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using namespace form_text;

// Raw tags text with its cleaned list and user tag count. The two differ where cleaning drops an
// entry that splitTags still counts: <>, x cleans to one tag but counts 2.
struct TagsCase {
    const char* tagsText;
    QStringList cleaned;
    qsizetype userTagCount;
};

class TagCleaningTest : public ::testing::TestWithParam<TagsCase> {};

TEST_P(TagCleaningTest, CleansForUploadAndCountsUserTags) {
    const QString text = QString::fromUtf8(GetParam().tagsText);
    EXPECT_EQ(cleanedTags(text), GetParam().cleaned);
    EXPECT_EQ(splitTags(text).size(), GetParam().userTagCount);
}

// Angle brackets and quotes are removed but their contents are kept, so <b>roll</b> becomes
// broll/b. Runs of white space, including no-break and em spaces, become one space, yet a removed
// bracket can leave a double or leading space, as a < b and < a show. Line breaks vanish, empty
// entries are skipped and duplicates stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagCleaningTest,
    ::testing::Values(TagsCase{" rock , <b>roll</b>,, soft   jazz ", {"rock", "broll/b", "soft jazz"}, 3},
                      TagsCase{"\"jazz\"", {"jazz"}, 1}, TagsCase{"a < b", {"a  b"}, 1}, TagsCase{"<>, x", {"x"}, 2},
                      TagsCase{"< a", {" a"}, 1}, TagsCase{"\tone\u00a0\u2003two\t", {"one two"}, 1},
                      TagsCase{"line\nbreak, \r", {"linebreak"}, 2}, TagsCase{"dup, dup", {"dup", "dup"}, 2},
                      TagsCase{" , ,", {}, 0}));

// The ideographic space is trimmed like a plain one, but the line breaks around c are kept in its
// entry.
TEST(SplitTagsTest, TrimsSpacesAndTabsButNotLineBreaks) {
    EXPECT_EQ(splitTags(QStringLiteral(" a\t,\u3000b ,\nc\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\nc\n")}));
}

struct ModeCase {
    QStringList userTags;
    QStringList defaults;
    bool enabled;
    const char* mode;
};

class TagsModeTest : public ::testing::TestWithParam<ModeCase> {};

// Matching ignores case, so travel matches Travel. A subset of the defaults is default_only, and
// adding a tag outside them makes it mixed. Disabled or empty defaults make any tags custom_only,
// and no user tags gives none.
TEST_P(TagsModeTest, ComparesLowerCasedSets) {
    EXPECT_EQ(tagsMode(GetParam().userTags, GetParam().defaults, GetParam().enabled),
              QString::fromUtf8(GetParam().mode));
}

const QStringList travelVlog = {"Travel", "Vlog"};

INSTANTIATE_TEST_SUITE_P(Cases, TagsModeTest,
                         ::testing::Values(ModeCase{{"travel", "vlog"}, travelVlog, true, "default_only"},
                                           ModeCase{{"travel"}, travelVlog, true, "default_only"},
                                           ModeCase{{"travel", "mine"}, travelVlog, true, "mixed"},
                                           ModeCase{{"mine"}, travelVlog, true, "custom_only"},
                                           ModeCase{{"travel"}, travelVlog, false, "custom_only"},
                                           ModeCase{{"travel"}, {}, true, "custom_only"},
                                           ModeCase{{}, travelVlog, true, "none"}));

TEST(GraphemeCountTest, CountsCharactersAsTheUserSeesThem) {
    EXPECT_EQ(graphemeCount(QString()), 0);
    EXPECT_EQ(graphemeCount(QStringLiteral("Hello")), 5);
    // A family emoji of seven code points, a flag of two, an accented letter of two.
    EXPECT_EQ(graphemeCount(QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466")), 1);
    EXPECT_EQ(graphemeCount(QString::fromUtf8("\U0001F1ED\U0001F1F7")), 1);
    // The combining accent joins its letter, and the space is its own character, giving 2.
    EXPECT_EQ(graphemeCount(QString::fromUtf8("e\u0301 ")), 2);
}

TEST(TrimSpacesAndTabsTest, KeepsLineBreaks) {
    // No-break and thin spaces are trimmed as well, while the inner space stays.
    EXPECT_EQ(trimSpacesAndTabs(QStringLiteral(" \t\u00a0x y\u2009\t")), QStringLiteral("x y"));
    EXPECT_EQ(trimSpacesAndTabs(QStringLiteral("\nx\n")), QStringLiteral("\nx\n"));
}

}  // namespace
}  // namespace vellomar
