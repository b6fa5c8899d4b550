/*
 * Drives the default-tags popover through a panel opened for YouTube. The bookmark button opens
 * it, and the window's showDefaultTagsPopover flag mirrors whether it exists. Its input, add
 * button, rows and switch edit the form's default tags and the tags field. Helpers find its
 * children by object name, and rows are read after the event loop runs because new ones only show
 * then.
 */
#include "panel_fixture.h"

#include "ui/controls/styled_text_field.h"
#include "ui/controls/toggle_pill.h"
#include "ui/form/default_tags_popover.h"
#include "ui/panels/clamped_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using testing::PanelFixture;

class DefaultTagsPopoverTest : public ::testing::Test {
protected:
    void SetUp() override { f.open({Platform::youtube}); }

    // Returns the popover found under the panel, or null if the click opened none.
    DefaultTagsPopover* openPopover() {
        QTest::mouseClick(f.find<QToolButton>("default_tags_button"), Qt::LeftButton);
        return f.panel->findChild<DefaultTagsPopover*>();
    }

    // A missing child records a failure that names it and then returns null.
    template <typename T>
    static T* in(DefaultTagsPopover* popover, const char* name) {
        T* found = popover->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Collects the texts of the default_tag_text labels visible in the popover, in child order,
    // skipping hidden ones.
    QStringList listed(DefaultTagsPopover* popover) {
        QApplication::processEvents();  // new lines show once the event loop runs
        QStringList texts;
        for (QLabel* label : popover->findChildren<QLabel*>(QStringLiteral("default_tag_text"))) {
            if (label->isVisibleTo(popover)) texts.append(label->text());
        }
        return texts;
    }

    // Submits with Return in the input, the keyboard path rather than the add button.
    void submit(DefaultTagsPopover* popover, const QString& text) {
        auto* input = in<QLineEdit>(popover, "default_tags_input");
        input->setText(text);
        QTest::keyClick(input, Qt::Key_Return);
    }

    PanelFixture f;
};

// The popover is a popup. Closing it by Done, by close() or by clearing the flag also clears the
// flag and removes the popover. Text left in the input is dropped, so the next one starts empty,
// and setting the flag alone creates a popover.
TEST_F(DefaultTagsPopoverTest, OpensAsAPopupAndClosingClearsItsFlag) {
    DefaultTagsPopover* popover = openPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(f.window().panels().showDefaultTagsPopover());
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->windowType(), Qt::Popup);
    // A press on the anchor while open only closes the popup.
    EXPECT_TRUE(popover->testAttribute(Qt::WA_NoMouseReplay));
    EXPECT_EQ(in<QLabel>(popover, "default_tags_counter")->text(), QStringLiteral("0/10"));
    EXPECT_TRUE(in<QLabel>(popover, "default_tags_none")->isVisibleTo(popover));

    in<QLineEdit>(popover, "default_tags_input")->setText(QStringLiteral("unfinished"));
    QTest::mouseClick(in<QPushButton>(popover, "default_tags_done"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(f.window().panels().showDefaultTagsPopover());
    EXPECT_EQ(f.panel->findChild<DefaultTagsPopover*>(), nullptr);

    // Dismissed by the system (the flag cleared from elsewhere counts the same); the next one starts empty.
    popover = openPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(in<QLineEdit>(popover, "default_tags_input")->text().isEmpty());
    popover->close();
    EXPECT_FALSE(f.window().panels().showDefaultTagsPopover());
    f.window().panels().setShowDefaultTagsPopover(true);
    ASSERT_NE(f.panel->findChild<DefaultTagsPopover*>(), nullptr);
    // Clearing the flag removes the popover only after the event loop has run.
    f.window().panels().setShowDefaultTagsPopover(false);
    QApplication::processEvents();
    EXPECT_EQ(f.panel->findChild<DefaultTagsPopover*>(), nullptr);
}

// Input is split on commas and trimmed. With a, b, c and A present, "d, e, f, g" brings the count
// to eight, and "h, i, j, k" keeps only h and i, reaching ten, at which point input and add are
// disabled. A is kept beside a, so duplicates are compared case-sensitively.
TEST_F(DefaultTagsPopoverTest, AddsRemovesAndStopsAtTen) {
    DefaultTagsPopover* popover = openPopover();
    ASSERT_NE(popover, nullptr);
    auto* input = in<QLineEdit>(popover, "default_tags_input");
    auto* add = in<QPushButton>(popover, "default_tags_add");

    // Blank input: nothing to add, and it stays in the field.
    input->setText(QStringLiteral(" \t "));
    // Whitespace-only input disables add, and Return neither adds a tag nor clears the text.
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(f.form().defaultTags().isEmpty());
    EXPECT_EQ(input->text(), QStringLiteral(" \t "));

    submit(popover, QStringLiteral("a, b, c"));
    EXPECT_EQ(listed(popover), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_EQ(in<QLabel>(popover, "default_tags_counter")->text(), QStringLiteral("3/10"));
    // The tags field, untouched by the user, is rewritten from the defaults.
    EXPECT_EQ(f.find<QLineEdit>("tags_field")->text(), QStringLiteral("a, b, c"));

    input->setText(QStringLiteral("A"));
    QTest::mouseClick(add, Qt::LeftButton);
    submit(popover, QStringLiteral("d, e, f, g"));
    submit(popover, QStringLiteral("h, i, j, k"));
    EXPECT_EQ(f.form().defaultTags().size(), 10);
    EXPECT_EQ(f.form().defaultTags().at(3), QStringLiteral("A"));
    EXPECT_EQ(f.form().defaultTags().last(), QStringLiteral("i"));
    EXPECT_EQ(in<QLabel>(popover, "default_tags_counter")->text(), QStringLiteral("10/10"));
    EXPECT_FALSE(input->isEnabled());
    EXPECT_FALSE(add->isEnabled());

    // Remove "b" with its own button; the untouched tags field follows.
    QApplication::processEvents();
    // Each row is found by its label's text because removal goes through that row's own button.
    // Freeing a slot enables the input again.
    for (QWidget* line : popover->findChildren<QWidget*>(QStringLiteral("default_tag"))) {
        if (line->isVisibleTo(popover) && line->findChild<QLabel*>()->text() == QStringLiteral("b")) {
            QTest::mouseClick(line->findChild<QToolButton*>(QStringLiteral("default_tag_remove")), Qt::LeftButton);
            break;
        }
    }
    QApplication::processEvents();
    EXPECT_FALSE(f.form().defaultTags().contains(QStringLiteral("b")));
    EXPECT_EQ(listed(popover).size(), 9);
    EXPECT_TRUE(input->isEnabled());
    EXPECT_FALSE(f.find<QLineEdit>("tags_field")->text().contains(QStringLiteral("b")));
}

// With news as the only default and ", mine" typed after it, switching off removes the defaults
// from the tags. Switching on appends them after the user's text, not before, and the on state is
// saved to preferences. The loop then checks that each way of working a button flips the switch
// once.
TEST_F(DefaultTagsPopoverTest, SwitchTakesTheDefaultsOutOfTheTagsAndBack) {
    f.form().addDefaultTag(QStringLiteral("news"));
    auto* tags = f.find<QLineEdit>("tags_field");
    tags->end(false);
    QTest::keyClicks(tags, QStringLiteral(", mine"));
    DefaultTagsPopover* popover = openPopover();
    ASSERT_NE(popover, nullptr);
    auto* enabled = in<TogglePill>(popover, "default_tags_enabled");
    EXPECT_TRUE(enabled->isChecked());

    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_FALSE(f.form().defaultTagsEnabled());
    EXPECT_EQ(tags->text(), QStringLiteral("mine"));
    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_TRUE(f.form().defaultTagsEnabled());
    EXPECT_EQ(tags->text(), QStringLiteral("mine, news"));
    EXPECT_EQ(f.preferences.boolValue(QStringLiteral("defaultTagsEnabled")), true);

    // Keys and a screen reader's actions switch it just the same.
    for (const testing::Operation how : testing::allOperations()) {
        const bool before = f.form().defaultTagsEnabled();
        testing::operate(enabled, how);
        EXPECT_EQ(f.form().defaultTagsEnabled(), !before) << testing::nameOf(how);
        EXPECT_EQ(enabled->isChecked(), !before) << testing::nameOf(how);
    }
}

// A tag too long for one line is clamped to a single shown line ending in an ellipsis, which fits
// the label, and the label's right edge stays left of the remove button. The arrow tip must land
// within 8 pixels past the anchor's right edge and within 1 pixel of its vertical centre.
TEST_F(DefaultTagsPopoverTest, ALongTagEndsInAnEllipsisBeforeItsRemoveButtonAndTheArrowPointsAtTheAnchor) {
    const QString tag = QStringLiteral("an-unusually-long-default-tag-for-every-single-video-we-publish");
    f.form().addDefaultTag(tag);
    DefaultTagsPopover* popover = openPopover();
    ASSERT_NE(popover, nullptr);
    QApplication::processEvents();
    auto* text = in<ClampedLabel>(popover, "default_tag_text");
    auto* remove = in<QToolButton>(popover, "default_tag_remove");
    EXPECT_EQ(text->text(), tag);
    EXPECT_LE(text->geometry().right(), remove->geometry().left());
    const QStringList lines = text->shownLines(text->width());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QChar(0x2026))) << lines.first().toStdString();
    EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(lines.first()), text->width());

    // The arrow's tip at the bookmark button's middle, just past its trailing edge.
    auto* anchor = f.find<QToolButton>("default_tags_button");
    const QRect anchorOnScreen(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QPoint tip = popover->mapToGlobal(popover->arrowTip());
    EXPECT_GT(tip.x(), anchorOnScreen.right());
    EXPECT_LE(tip.x(), anchorOnScreen.right() + 8);
    EXPECT_NEAR(tip.y(), anchorOnScreen.center().y(), 1);
}

}  // namespace
}  // namespace vellomar
