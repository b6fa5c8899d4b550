/*
 * Provides the fixture for main window tests. SetUp connects every account and marks three
 * backends as configured. It finishes those three account checks and only then builds, shows and
 * activates a MainWindow from the fixture's environment. YouTube is left unchecked, so tests can
 * watch its check happen. Helpers find children by object name, reach the content view and form,
 * and start an upload through the real button.
 */
#pragma once

#include "core/settings_navigator.h"
#include "ui/main_window/main_window.h"
#include "ui_fixture.h"
#include "window/main_window_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vellomar::testing {

// The main window, shown and active, over the UI fixture with every account connected.
struct MainWindowTest : ::testing::Test {
    void SetUp() override {
        fixture.connectAll();
        // Facebook, Instagram and LinkedIn are connected; YouTube is not.
        ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault(::testing::Return(true));
        ON_CALL(*fixture.instagramBackend, isConfigured()).WillByDefault(::testing::Return(true));
        ON_CALL(*fixture.linkedinBackend, isConfigured()).WillByDefault(::testing::Return(true));
        // The content view is made through the fixture before the account checks run.
        fixture.window();
        for (const Platform platform : {Platform::facebook, Platform::instagram, Platform::linkedin}) {
            const QFuture<void> refreshed = fixture.service(platform).refreshConfigured();
            // Each check is a future; events are pumped until it finishes, and setup stops if it
            // never does.
            ASSERT_TRUE(processEventsUntil([&] { return refreshed.isFinished(); }));
        }
        // The window is built after the checks settle, so its chips start from known connection
        // states.
        window = std::make_unique<MainWindow>(fixture.environment());
        window->show();
        window->activateWindow();
        // Focus and keyboard shortcuts need an active window, so setup fails if activation never
        // comes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        processEventsFor(10);
    }

    // The window goes in TearDown, before the fixture it was built from is destroyed.
    void TearDown() override { window.reset(); }

    template <typename T = QWidget>
    T* find(const QString& name) const {
        // findChild searches the whole tree. A miss is recorded as a failure but returns null, so
        // the caller decides whether to go on.
        T* found = window->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    QAbstractButton* button(const QString& name) const { return find<QAbstractButton>(name); }
    ContentView& view() { return fixture.window(); }
    UploadViewModel& form() { return fixture.form(); }

    // A form ready to upload and the main button pressed.
    void startUpload(const QList<Platform>& platforms) {
        fixture.fillForm(platforms);
        QTest::mouseClick(button(QStringLiteral("upload_button")), Qt::LeftButton);
        // settleStarts is called so that tests can read upload state right after the click.
        fixture.settleStarts();
    }

    UiFixture fixture;
    // Declared after the fixture, so even without TearDown the window would be destroyed first.
    std::unique_ptr<MainWindow> window;
};

}  // namespace vellomar::testing
