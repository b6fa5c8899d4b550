/*
 * Checks how the upload form's default tags respond to adding, removing and switching them on or
 * off. Each table case seeds the stored list and the on/off switch in the fixture's preferences
 * and builds a model. It then sets the model's tags text and manual-edit flag, runs one operation,
 * and compares the model's list, the stored list, the tags text and the flag with the expected
 * values. A separate test checks that every operation writes the preference, and which operations
 * announce a change.
 */
#include "window/form_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace vellomar {
namespace {

using testing::FormFixture;

const QString defaultTagsKey = QStringLiteral("defaultTags");

// Fields are filled by position in the table below: starting state first, then the operation, then
// the three expectations. Reordering the fields would shift every case.
struct DefaultTagsCase {
    const char* name;
    QStringList list;
    bool enabled;
    QString tags;
    bool manuallyEdited;
    std::function<void(UploadViewModel&)> operation;
    QStringList expectedList;
    QString expectedTags;
    bool expectedManuallyEdited;
};

// Makes gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const DefaultTagsCase& testCase, std::ostream* out) { *out << testCase.name; }

class DefaultTagsTest : public ::testing::TestWithParam<DefaultTagsCase> {};

TEST_P(DefaultTagsTest, OperationUpdatesListTagsTextAndStoredList) {
    const DefaultTagsCase& testCase = GetParam();
    FormFixture fixture;
    fixture.preferences.setStringList(defaultTagsKey, testCase.list);
    fixture.preferences.setBool(QStringLiteral("defaultTagsEnabled"), testCase.enabled);
    auto model = fixture.makeModel();
    model->setTags(testCase.tags);
    model->setTagsManuallyEdited(testCase.manuallyEdited);

    testCase.operation(*model);

    EXPECT_EQ(model->defaultTags(), testCase.expectedList);
    EXPECT_EQ(fixture.preferences.stringListValue(defaultTagsKey), testCase.expectedList);
    EXPECT_EQ(model->tags(), testCase.expectedTags);
    EXPECT_EQ(model->tagsManuallyEdited(), testCase.expectedManuallyEdited);
}

// These helpers turn a literal into an operation. The text is converted to QString once and
// captured by value, so each closure owns its copy.
auto add(const char* typed) {
    return [text = QString::fromUtf8(typed)](UploadViewModel& model) { model.addDefaultTag(text); };
}
auto remove(const char* tag) {
    return [text = QString::fromUtf8(tag)](UploadViewModel& model) { model.removeDefaultTag(text); };
}
auto switchTo(bool enabled) {
    return [enabled](UploadViewModel& model) { model.setDefaultTagsEnabled(enabled); };
}

// numbered(3) gives t1, t2, t3. numbered(10) fills the list to the ten-tag limit that the add
// cases probe.
QStringList numbered(int count) {
    QStringList tags;
    for (int i = 1; i <= count; ++i) {
        tags.append(QStringLiteral("t%1").arg(i));
    }
    return tags;
}

const QStringList ab = {QStringLiteral("a"), QStringLiteral("b")};

// The table fixes these rules. Added text is split on commas, trimmed, and empty parts are
// dropped. The list stops at ten, so five tags plus eight typed keep only n1 to n5. Duplicates are
// compared with case. The tags text follows the list only while the switch is on and the text is
// not hand-edited. Switching off strips exact matches and marks leftover text as edited. Switching
// on appends missing tags, compared without case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultTagsTest,
    ::testing::Values(
        DefaultTagsCase{
            "addSplitsTrimsAndSyncs", {}, true, "", false, add("a, b ,, c"), {"a", "b", "c"}, "a, b, c", false},
        DefaultTagsCase{"addBeyondTenIsDropped", numbered(10), true, "", false, add("x"), numbered(10),
                        numbered(10).join(", "), false},
        DefaultTagsCase{
            "addDuplicateTestIsCaseSensitive", {"foo"}, true, "", false, add("Foo"), {"foo", "Foo"}, "foo, Foo", false},
        DefaultTagsCase{"addStopsAtTen", numbered(5), true, "", false, add("n1, n2, n3, n4, n5, n6, n7, n8"),
                        numbered(5) + QStringList{"n1", "n2", "n3", "n4", "n5"},
                        (numbered(5) + QStringList{"n1", "n2", "n3", "n4", "n5"}).join(", "), false},
        DefaultTagsCase{"addLeavesEditedTagsAlone", ab, true, "mine", true, add("c"), {"a", "b", "c"}, "mine", true},
        DefaultTagsCase{
            "addLeavesTagsAloneWhenSwitchedOff", ab, false, "mine", false, add("c"), {"a", "b", "c"}, "mine", false},
        DefaultTagsCase{"removeSyncs", {"a", "b", "a"}, true, "", false, remove("a"), {"b"}, "b", false},
        DefaultTagsCase{
            "removeLeavesEditedTagsAlone", ab, true, "a, b, mine", true, remove("a"), {"b"}, "a, b, mine", true},
        DefaultTagsCase{"offKeepsOwnTags", ab, true, "a, mine", false, switchTo(false), ab, "mine", true},
        DefaultTagsCase{"offWithOnlyDefaults", ab, true, "a, b", true, switchTo(false), ab, "", false},
        DefaultTagsCase{"offStripsOnlyExactMatches",
                        {"travel"},
                        true,
                        "Travel",
                        false,
                        switchTo(false),
                        {"travel"},
                        "Travel",
                        true},
        DefaultTagsCase{"onAppendsMissing", ab, false, "mine", true, switchTo(true), ab, "mine, a, b", true},
        DefaultTagsCase{"onWithNothingMissingKeepsTextAsTyped", ab, false, " a ,b", false, switchTo(true), ab, " a ,b",
                        false},
        DefaultTagsCase{
            "onComparesWithoutCase", {"travel"}, false, "Travel", false, switchTo(true), {"travel"}, "Travel", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Removing an absent tag still announces the list once. Text made only of separators writes the
// list without announcing it. Re-enabling a switch that is already on writes without a signal. The
// keys written, in order, show that each of the three calls stored something.
TEST(DefaultTagsStorageTest, EveryOperationStoresAndAnnouncesEvenWithoutChange) {
    FormFixture fixture;
    fixture.preferences.setStringList(defaultTagsKey, ab);
    auto model = fixture.makeModel();
    QSignalSpy listChanged(model.get(), &UploadViewModel::defaultTagsChanged);
    QSignalSpy switchChanged(model.get(), &UploadViewModel::defaultTagsEnabledChanged);
    QSignalSpy written(&fixture.preferences, &Preferences::valueChanged);

    model->removeDefaultTag(QStringLiteral("absent"));
    EXPECT_EQ(listChanged.count(), 1);
    model->addDefaultTag(QStringLiteral(" , "));
    EXPECT_EQ(listChanged.count(), 1);  // nothing appended
    model->setDefaultTagsEnabled(true);
    EXPECT_EQ(switchChanged.count(), 0);

    QStringList keys;
    for (const auto& arguments : written) {
        keys.append(arguments.first().toString());
    }
    EXPECT_EQ(keys, (QStringList{defaultTagsKey, defaultTagsKey, QStringLiteral("defaultTagsEnabled")}));
    EXPECT_EQ(fixture.preferences.boolValue(QStringLiteral("defaultTagsEnabled")), true);
}

}  // namespace
}  // namespace vellomar
