#include "ui/controls/styled_text_field.h"
#include "ui/look/theme.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

struct StyledTextFieldTest : ::testing::Test {
    UiFixture fixture;
    QWidget host;
    StyledTextField* title = nullptr;
    StyledTextField* caption = nullptr;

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

TEST_F(StyledTextFieldTest, FocusWinsOverErrorAndTheErrorShowsOnceTheFocusLeaves) {
    const QColor idle = theme::hex(QStringLiteral("#0a2a35"), 0.3);
    const QColor error = theme::hex(QStringLiteral("#FF4444"), 0.8);
    EXPECT_EQ(title->borderColor(), idle);

    title->setError(true);
    EXPECT_EQ(title->borderColor(), error);

    fixture.window().setFocusedField(FormField::title);
    EXPECT_TRUE(title->hasFocus());
    EXPECT_EQ(title->borderColor(), theme::amber());

    fixture.window().setFocusedField(FormField::caption);
    EXPECT_TRUE(caption->hasFocus());
    EXPECT_EQ(title->borderColor(), error);
    EXPECT_EQ(caption->borderColor(), theme::amber());
}

TEST_F(StyledTextFieldTest, FocusingAFieldByHandWritesTheWindowsFocusState) {
    caption->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(fixture.window().focusedField(), FormField::caption);
}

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

}  // namespace
}  // namespace vellomar::testing
