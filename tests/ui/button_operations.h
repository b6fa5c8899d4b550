#pragma once

#include "core/fake_backends.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace vellomar::testing {

// Every way a button can be worked: by pointer, by key, or by a screen reader.
enum class Operation { click, space, returnKey, accessibleToggle, accessiblePress };
inline const QList<Operation>& allOperations() {
    static const QList<Operation> list{Operation::click, Operation::space, Operation::returnKey,
                                       Operation::accessibleToggle, Operation::accessiblePress};
    return list;
}
inline const char* nameOf(Operation how) {
    switch (how) {
    case Operation::click:
        return "click";
    case Operation::space:
        return "Space";
    case Operation::returnKey:
        return "Return";
    case Operation::accessibleToggle:
        return "accessible Toggle";
    case Operation::accessiblePress:
        return "accessible Press";
    }
    return "";
}

// Works `button` as `how` says and waits until it has acted. An accessible
// action the button does not offer fails the test.
inline void operate(QAbstractButton* button, Operation how) {
    switch (how) {
    case Operation::click:
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        return;
    case Operation::space:
    case Operation::returnKey:
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, how == Operation::space ? Qt::Key_Space : Qt::Key_Return);
        return;
    case Operation::accessibleToggle:
    case Operation::accessiblePress: {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
        ASSERT_TRUE(actions) << button->objectName().toStdString();
        const QString action = how == Operation::accessibleToggle ? QAccessibleActionInterface::toggleAction()
                                                                  : QAccessibleActionInterface::pressAction();
        const QPointer<QAbstractButton> alive(button);
        actions->doAction(action);
        // Qt's own Press is an animated click that lands a moment later; a button
        // its own click removes may be gone by then.
        EXPECT_TRUE(processEventsUntil([&] { return !alive || !alive->isDown(); }));
        return;
    }
    }
}

}  // namespace vellomar::testing
