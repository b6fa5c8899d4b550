/*
 * Tests the settings window: which tab it opens on and how it stores the user's choice, its fixed
 * width and a height that follows the selected tab, room for every tab's wrapped text, the open
 * shortcut, the platform visibility switches, the centred tab bar, and the general tab's update
 * button and footer. The navigator's selected-tab key in the preferences is the state shared by
 * the window, the settings requests and the tests. Each test that depends on it therefore sets or
 * removes it before building a window.
 */
#include "core/settings_navigator.h"
#include "core/updater/updater_controller.h"
#include "settings_fixture.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/general_settings_tab.h"
#include "ui/settings/settings_window.h"

#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace vellomar::testing {
namespace {

struct SettingsWindowTest : SettingsFixture, ::testing::Test {
    // The stored tab name, or an empty string when none is stored.
    QString stored() { return preferences.stringValue(SettingsNavigator::selectedTabKey).value_or(QString()); }
};

TEST_F(SettingsWindowTest, OpensOnTheStoredTabAndFollowsRequestsWhileOpen) {
    // No stored tab, and stored names that match no tab, such as tiktok or nonsense, open on
    // general; a matching name opens that tab.
    const struct {
        std::optional<QString> stored;
        QString selected;
    } cases[] = {
        {std::nullopt, QStringLiteral("general")},
        {QStringLiteral("linkedin"), QStringLiteral("linkedin")},
        {QStringLiteral("tiktok"), QStringLiteral("general")},
        {QStringLiteral("nonsense"), QStringLiteral("general")},
    };
    for (const auto& c : cases) {
        // Each case writes or removes the key before a new window is built, since the window reads
        // it when opening.
        c.stored ? preferences.setString(SettingsNavigator::selectedTabKey, *c.stored)
                 : preferences.remove(SettingsNavigator::selectedTabKey);
        SettingsWindow window(env);
        window.open();
        EXPECT_EQ(window.selectedTab(), c.selected) << c.stored.value_or(QStringLiteral("none")).toStdString();
    }

    SettingsWindow window(env);
    window.open();
    // While the window is open, a request switches the tab at once.
    settings.open(QStringLiteral("youtube"));
    EXPECT_EQ(window.selectedTab(), QStringLiteral("youtube"));

    // Requested while closed: the window opens on it.
    window.close();
    settings.open(QStringLiteral("instagram"));
    EXPECT_EQ(window.selectedTab(), QStringLiteral("youtube"));
    window.open();
    EXPECT_EQ(window.selectedTab(), QStringLiteral("instagram"));

    // The user's choice is stored for the next opening.
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("settings_tabs"));
    // Index 3 is the LinkedIn tab, and choosing it by hand writes its name to the preferences.
    tabs->setCurrentIndex(3);
    EXPECT_EQ(stored(), QStringLiteral("linkedin"));
}

TEST_F(SettingsWindowTest, IsFixedWideAndAsTallAsTheSelectedTab) {
    // Read through a flag: re-setting the mock's default while the opening's refresh still
    // runs on another thread would race inside the mocking library.
    std::atomic_bool youtubeConnected = false;
    ON_CALL(*youtubeBackend, isConfigured()).WillByDefault([&] { return youtubeConnected.load(); });
    preferences.remove(SettingsNavigator::selectedTabKey);
    SettingsWindow window(env);
    window.open();
    // One event pass lets the window take its size from the opened tab before it is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), SettingsWindow::fixedWidth);
    const int generalHeight = window.height();
    window.findChild<QTabWidget*>(QStringLiteral("settings_tabs"))->setCurrentIndex(4);  // YouTube, not connected
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), SettingsWindow::fixedWidth);
    const int disconnectedHeight = window.height();
    // The disconnected YouTube tab is shorter than general, so the window shrinks to fit it.
    EXPECT_LT(disconnectedHeight, generalHeight);

    // Connected, the tab gains its Danger Zone and the window grows with it.
    youtubeConnected = true;
    settled(youtube->refreshConfigured());
    // The height follows the refreshed flag through the event loop, so it is polled until it
    // grows.
    EXPECT_TRUE(processEventsUntil([&] { return window.height() > disconnectedHeight; }));
    EXPECT_EQ(window.width(), SettingsWindow::fixedWidth);
}

TEST_F(SettingsWindowTest, EveryTabGetsTheHeightItsWrappedTextsNeedAtItsWidth) {
    // Instagram connected: its tab holds the longest wrapped texts.
    keychain.save(QStringLiteral("token"), KeychainKey::igAccessToken);
    keychain.save(QStringLiteral("17841400000000001"), KeychainKey::igBusinessId);
    // The refresh is awaited so that the window opens with Instagram already connected.
    settled(accounts.instagram->refreshConfigured());
    SettingsWindow window(env);
    window.open();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("settings_tabs"));
    for (int index = 0; index < tabs->count(); ++index) {
        tabs->setCurrentIndex(index);
        QWidget* page = tabs->currentWidget();
        // Neither cut (rows squeezed together) nor padded with an empty band;
        // the tab view's frame may take two pixels.
        const auto fits = [&] {
            // heightForWidth at the page's current width gives the height its wrapped labels need;
            // the page may be up to two pixels taller.
            const int needed = page->heightForWidth(page->width());
            return page->height() >= needed && page->height() <= needed + 2;
        };
        EXPECT_TRUE(processEventsUntil(fits)) << window.selectedTab().toStdString() << ": " << page->height()
                                              << " high, needs " << page->heightForWidth(page->width());
        // Bordered buttons keep room around their text, not the style's 3 pixels.
        for (const QPushButton* button : page->findChildren<QPushButton*>()) {
            // Hidden buttons have no laid-out width, so they are skipped.
            if (!button->isVisibleTo(page)) continue;
            // Width minus the text's advance must be at least 20, that is 10 pixels on each side.
            EXPECT_GE(button->width() - button->fontMetrics().horizontalAdvance(button->text()), 2 * 10)
                << button->text().toStdString();
        }
    }
}

TEST_F(SettingsWindowTest, CtrlCommaOpensSettingsFromTheGivenWindow) {
    QWidget mainWindow;
    mainWindow.show();
    // The shortcut goes on the given window and reports through the fixture's settings requests,
    // counted in settingsOpened.
    SettingsWindow::installOpenShortcut(mainWindow, settings);
    // The key press reaches the shortcut only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    QTest::keyClick(&mainWindow, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(SettingsWindowTest, TheVisibilitySwitchesWriteTheirPreferencesHoweverTheyAreWorked) {
    preferences.remove(SettingsNavigator::selectedTabKey);
    SettingsWindow window(env);
    window.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Platform platform : allPlatforms()) {
        auto* toggle = window.findChild<SettingsSwitch*>(QStringLiteral("show_") + rawValue(platform));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->text(), QStringLiteral("Show ") + displayName(platform));
        // Every switch starts on except TikTok's.
        EXPECT_EQ(toggle->isChecked(), platform != Platform::tiktok);
        // By pointer, Space, Return, or a screen reader's Toggle or Press: the preference follows each time.
        for (const Operation how : allOperations()) {
            const bool before = toggle->isChecked();
            // Each operation must flip the switch and write the matching platformVisible_
            // preference. Because the operations alternate the state, the before value is read
            // anew each time.
            operate(toggle, how);
            EXPECT_EQ(toggle->isChecked(), !before) << nameOf(how);
            EXPECT_EQ(preferences.boolValue(QStringLiteral("platformVisible_") + rawValue(platform)), !before)
                << rawValue(platform).toStdString() << " by " << nameOf(how);
        }
    }
    // A change made elsewhere shows at once.
    preferences.setBool(QStringLiteral("platformVisible_youtube"), false);
    EXPECT_FALSE(window.findChild<SettingsSwitch*>(QStringLiteral("show_youtube"))->isChecked());
}

TEST_F(SettingsWindowTest, TheTabBarIsCentred) {
    SettingsWindow window(env);
    window.open();
    QCoreApplication::processEvents();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("settings_tabs"));
    const QTabBar* bar = tabs->tabBar();
    // The rectangle runs from the first tab's top-left to the last tab's bottom-right, mapped into
    // the tab widget's coordinates.
    const QRect shown(bar->mapTo(tabs, bar->tabRect(0).topLeft()),
                      bar->mapTo(tabs, bar->tabRect(bar->count() - 1).bottomRight()));
    // A left edge beyond 10 pixels rules out a bar flush with the left side, and the centre must
    // lie within one pixel of the widget's centre.
    EXPECT_GT(shown.left(), 10);
    EXPECT_NEAR(shown.center().x(), tabs->rect().center().x(), 1);
}

TEST_F(SettingsWindowTest, TheUpdateButtonAndFooterTellTheTruthAboutTheInstallation) {
    // Each call sets the updater on the shared environment and builds a fresh general tab. It
    // returns whether the update button is enabled, together with the footer text.
    const auto look = [&](UpdaterController* updater) {
        env.updater = updater;
        GeneralSettingsTab general(env);
        general.show();
        return std::pair{general.findChild<QPushButton*>(QStringLiteral("update_button"))->isEnabled(),
                         general.findChild<QLabel*>(QStringLiteral("footer"))->text()};
    };
    // Without an updater, the button is disabled and the footer makes no claim about automatic
    // checks.
    const auto [withoutFeedEnabled, withoutFeedFooter] = look(nullptr);
    EXPECT_FALSE(withoutFeedEnabled);
    EXPECT_FALSE(withoutFeedFooter.contains(QStringLiteral("automatically")));

    // An updater with an empty feed URL also leaves the button disabled.
    UpdaterController noFeed{QUrl(), QStringLiteral("1.0")};
    EXPECT_FALSE(look(&noFeed).first);

    UpdaterController withFeed{QUrl(QStringLiteral("https://updates.vellomar.test/feed.json")), QStringLiteral("1.0")};
    const auto [enabled, footer] = look(&withFeed);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(footer, QStringLiteral("Vellomar checks for updates automatically once per day."));

    GeneralSettingsTab general(env);
    // The build and backend labels are filled even on a tab that was never shown.
    EXPECT_EQ(general.findChild<QLabel*>(QStringLiteral("build"))->text().isEmpty(), false);
    EXPECT_FALSE(general.findChild<QLabel*>(QStringLiteral("backend"))->text().isEmpty());
}

}  // namespace
}  // namespace vellomar::testing
