/*
 * Checks how a StyledTextField ties its keyboard focus to the focused field the window holds.
 * Focus set from either side shows on the other. Tab and Return go only through the advance
 * action. Focus lost to another window, a popup or a shortcut leaves the state alone. The fixture
 * shows a title and a caption field in an active window with no field focused, and the border
 * colour is read to see which state wins.
 */
#include "ui/controls/styled_text_field.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

struct StyledTextFieldTest : ::testing::Test {
    UiFixture fixture;
    QWidget host;
    StyledTextField* title = nullptr;
    StyledTextField* caption = nullptr;

    // Both fields are children of host, which deletes them. The wait for an active window lets
    // keyboard focus really land when the tests set it.
    void SetUp() override {
        title = new StyledTextField(fixture.window(), FormField::title, QStringLiteral("Title"), &host);
        caption = new StyledTextField(fixture.window(), FormField::caption, QStringLiteral("Caption"), &host);
        caption->move(0, 60);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // The window hands its first field the focus when shown; start with none.
        fixture.window().setFocusedField(std::nullopt);
    }
};

// The border's precedence is focus, then error, then idle. The error stays set while the field has
// focus and shows again once focus moves to caption.
TEST_F(StyledTextFieldTest, FocusWinsOverErrorAndTheErrorShowsOnceTheFocusLeaves) {
    const QColor idle = theme::hex(QStringLiteral("#0a2a35"), 0.3);
    const QColor error = theme::hex(QStringLiteral("#FF4444"), 0.8);
    EXPECT_EQ(title->borderColor(), idle);

    title->setError(true);
    EXPECT_EQ(title->borderColor(), error);

    fixture.window().setFocusedField(FormField::title);
    EXPECT_TRUE(title->hasFocus());
    EXPECT_EQ(title->borderColor(), palette::amber());

    fixture.window().setFocusedField(FormField::caption);
    EXPECT_TRUE(caption->hasFocus());
    EXPECT_EQ(title->borderColor(), error);
    EXPECT_EQ(caption->borderColor(), palette::amber());
}

TEST_F(StyledTextFieldTest, FocusingAFieldByHandWritesTheWindowsFocusState) {
    caption->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(fixture.window().focusedField(), FormField::caption);
}

// Without an advance action, Tab neither moves the focus nor types a tab. With one, Tab calls it
// exactly once. Return does the same on caption, where clearing the window's field also takes the
// keyboard off the field.
TEST_F(StyledTextFieldTest, TabAdvancesOnlyThroughTheGivenActionAndNeverTypesATab) {
    fixture.window().setFocusedField(FormField::title);
    QTest::keyClick(title, Qt::Key_Tab);
    EXPECT_TRUE(title->hasFocus()) << "without an action the focus stays";
    EXPECT_EQ(title->text(), QString());

    int advanced = 0;
    title->setOnAdvance([&] {
        ++advanced;
        fixture.window().setFocusedField(FormField::caption);
    });
    QTest::keyClick(title, Qt::Key_Tab);
    EXPECT_EQ(advanced, 1);
    EXPECT_TRUE(caption->hasFocus());

    caption->setOnAdvance([&] { fixture.window().setFocusedField(std::nullopt); });
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_FALSE(caption->hasFocus());
    EXPECT_EQ(fixture.window().focusedField(), std::nullopt);
}

// Focus-out events for window activation and for a popup are sent by hand, and after each one the
// window must still name caption as its field.
TEST_F(StyledTextFieldTest, AnotherWindowOrPopupTakingTheKeyboardKeepsTheFormsFocusOnTheField) {
    fixture.window().setFocusedField(FormField::caption);
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent leaving(QEvent::FocusOut, reason);
        QApplication::sendEvent(caption, &leaving);
        EXPECT_EQ(fixture.window().focusedField(), FormField::caption) << reason;
    }
}

// Each move between fields must end with the new field in the window's state, even though the
// field left behind also gets its focus-out.
TEST_F(StyledTextFieldTest, MovingTheFocusStraightFromFieldToFieldKeepsItOnTheNewField) {
    fixture.window().setFocusedField(FormField::caption);
    // A click on the other field, and Shift+Tab the usual way back.
    title->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(title->hasFocus());
    EXPECT_EQ(fixture.window().focusedField(), FormField::title);

    caption->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(caption, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(title->hasFocus());
    EXPECT_EQ(fixture.window().focusedField(), FormField::title);

    // Leaving for a widget that is no form field clears the state once the move is over.
    auto* other = new QLineEdit(&host);
    other->move(0, 120);
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Only a move to a widget that is not a form field clears the state, and only after pending
    // events run.
    EXPECT_EQ(fixture.window().focusedField(), std::nullopt);
    EXPECT_TRUE(other->hasFocus());
}

// Ctrl+U and Ctrl+O on the host fire once each while the title has focus. The field neither
// changes its text nor loses focus.
TEST_F(StyledTextFieldTest, TheWindowsUploadAndOpenShortcutsWinOverTheFieldsOwnKeys) {
    int uploads = 0;
    int opens = 0;
    QShortcut upload(QKeySequence(QStringLiteral("Ctrl+U")), &host);
    QShortcut open(QKeySequence(QStringLiteral("Ctrl+O")), &host);
    QObject::connect(&upload, &QShortcut::activated, [&] { ++uploads; });
    QObject::connect(&open, &QShortcut::activated, [&] { ++opens; });
    fixture.window().setFocusedField(FormField::title);
    title->setText(QStringLiteral("My first reel"));
    QTest::keyClick(title, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(title, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(title->text(), QStringLiteral("My first reel"));
    EXPECT_TRUE(title->hasFocus());
}

}  // namespace
}  // namespace vellomar::testing
