/*
 * Checks what the accessibility layer reports for a text field, a toggle pill and a press-scale
 * button. Each one is named by the text it shows and carries the expected role, and its reading
 * follows at once when that text or its checked state changes.
 */
#include "ui/controls/press_scale_button.h"
#include "ui/controls/styled_text_field.h"
#include "ui/controls/toggle_pill.h"
#include "ui_fixture.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

// What a screen reader is told about a control.
struct Reading {
    QString name;
    QAccessible::Role role;
    bool checkable;
    bool checked;
};

// A widget with no accessible interface reads as an empty name with both flags false, so every
// check on it fails.
Reading readingOf(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face) return {};
    return {face->text(QAccessible::Name), face->role(), bool(face->state().checkable), bool(face->state().checked)};
}

TEST(ControlsAccessibilityTest, EachControlIsNamedByWhatItShowsAndKeepsItCurrent) {
    UiFixture fixture;
    QWidget host;
    auto* field = new StyledTextField(fixture.window(), FormField::tags, QStringLiteral("tag1, tag2, tag3"), &host);
    auto* pill = new TogglePill(QStringLiteral("Embeddable"), &host);
    auto* button = new PressScaleButton(&host);
    button->setText(QStringLiteral("Upload"));

    Reading reading = readingOf(field);
    EXPECT_EQ(reading.name, QStringLiteral("tag1, tag2, tag3"));
    EXPECT_EQ(reading.role, QAccessible::EditableText);

    reading = readingOf(pill);
    EXPECT_EQ(reading.name, QStringLiteral("Embeddable"));
    EXPECT_EQ(reading.role, QAccessible::CheckBox);
    EXPECT_TRUE(reading.checkable);
    EXPECT_FALSE(reading.checked);
    // The pill is checked and renamed before it is read again, and the new reading must follow
    // both with no event processing in between.
    pill->setChecked(true);
    pill->setText(QStringLiteral("Notify subscribers"));
    reading = readingOf(pill);
    EXPECT_EQ(reading.name, QStringLiteral("Notify subscribers"));
    EXPECT_TRUE(reading.checked);

    reading = readingOf(button);
    EXPECT_EQ(reading.name, QStringLiteral("Upload"));
    EXPECT_EQ(reading.role, QAccessible::Button);
    button->setText(QStringLiteral("Done · 42s"));
    EXPECT_EQ(readingOf(button).name, QStringLiteral("Done · 42s"));
}

}  // namespace
}  // namespace vellomar::testing
