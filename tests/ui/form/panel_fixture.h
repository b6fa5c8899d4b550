/*
 * Builds a MainPanel over the window fixture with every account connected and the chosen platforms
 * selected, then shows it and waits until it is the active window. It also looks up the panel's
 * children by object name and tells whether each one is visible within the panel.
 */
#pragma once

#include "ui/form/main_panel.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vellomar::testing {

// The main panel over the window fixture, shown and active, every account connected.
struct PanelFixture : UiFixture {
    // Accounts and selection are set before the panel is built so it starts from them; waiting for
    // activation lets key presses and focus reach it.
    MainPanel& open(const QList<Platform>& selected) {
        connectAll();
        form().setSelectedPlatforms(selected);
        panel = std::make_unique<MainPanel>(environment());
        panel->show();
        QApplication::setActiveWindow(panel.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        return *panel;
    }

    template <typename T>
    T* find(const char* name) {
        // A missing name records a failure naming the widget but still returns null to the caller.
        T* found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    bool shown(const char* name) {
        QWidget* widget = find<QWidget>(name);
        // isVisibleTo judges visibility relative to the panel, so a widget counts as hidden when
        // it or any ancestor below the panel is hidden.
        return widget && widget->isVisibleTo(panel.get());
    }

    std::unique_ptr<MainPanel> panel;
};

}  // namespace vellomar::testing
