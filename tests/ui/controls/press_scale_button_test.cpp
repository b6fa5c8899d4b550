/*
 * Checks the press-scale button beside a real styled field in an active window. Holding the mouse
 * sinks the button fully, and releasing it raises it and emits one click, while the field keeps
 * the keyboard throughout.
 */
#include "ui/controls/press_scale_button.h"
#include "ui/controls/styled_text_field.h"
#include "ui_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

TEST(PressScaleButtonTest, APressSinksTheButtonUntilReleasedAndLeavesTheFormFieldItsFocus) {
    UiFixture fixture;
    QWidget host;
    auto* field = new StyledTextField(fixture.window(), FormField::title, QStringLiteral("Title"), &host);
    auto* button = new PressScaleButton(&host);
    button->setText(QStringLiteral("Upload"));
    button->setGeometry(0, 60, 200, 56);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    fixture.window().setFocusedField(FormField::title);
    ASSERT_TRUE(field->hasFocus());

    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // pressAmount is read right after the press and the release with no waiting, so it must jump
    // to 1 and back to 0 at once.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(100, 28));
    EXPECT_EQ(button->pressAmount(), 1.0);
    EXPECT_EQ(clicks.size(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 28));
    EXPECT_EQ(button->pressAmount(), 0.0);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(fixture.window().focusedField(), FormField::title);

    // From the keyboard the button still answers Space.
    button->setFocus(Qt::TabFocusReason);
    // Once the button has the focus, Space clicks it too, which makes two clicks in all.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2);
}

}  // namespace
}  // namespace vellomar::testing
