/*
 * Tests the side menu's panel entries and its optional donation button, the version text shown in
 * the menu and the What's New panel, the content of that panel, and the accessibility of every
 * button across the five panels. Entries are found by object names of the form "menu_" plus a
 * panel tag. The tests then drive the window's active-panel tag from both sides: pressing entries,
 * and setting the tag directly. The donation button exists only for an https URL taken from the
 * deployment settings or the environment.
 */
#include "panel_test_support.h"
#include "platform/build_info.h"
#include "ui/look/symbols.h"
#include "ui/controls/press_scale_button.h"
#include "ui/panels/history_panel.h"
#include "ui/panels/saved_drafts_panel.h"
#include "ui/panels/side_menu.h"
#include "ui/panels/stats_panel.h"
#include "ui/panels/whats_new_panel.h"
#include "ui/panels/whats_new_content.h"
#include "ui_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>

namespace vellomar::testing {
namespace {

// Restores the application's version after a test changed it.
struct VersionGuard {
    // The version is captured when the guard is built, and the destructor puts it back, so a test
    // that changes the global application version does not leak it to later tests.
    QString saved = QCoreApplication::applicationVersion();
    ~VersionGuard() { QCoreApplication::setApplicationVersion(saved); }
};

MenuEntryButton* entry(SideMenu& menu, const char* tag) {
    // Relies on each entry's object name being "menu_" followed by its panel tag, for example
    // "menu_history".
    return menu.findChild<MenuEntryButton*>(QStringLiteral("menu_") + QLatin1String(tag));
}

TEST(SideMenuTest, EntriesOpenTheirPanelAndTheActiveOneClosesIt) {
    UiFixture ui;
    ContentView& window = ui.window();
    window.panels().setShowSidebarMenu(true);
    window.panels().setActivePanelTag(QStringLiteral("saved"));
    SideMenu menu(ui.environment());
    menu.resize(240, 500);
    menu.show();
    QStringList labels;
    for (const MenuEntryButton* button : menu.entries())
        labels.append(button->text().section(QStringLiteral("  "), 0, 0));
    EXPECT_EQ(labels, (QStringList{"Saved", "History", "Stats", "What's New"}));
    // The tag was set to "saved" before the menu was built, so the menu must pick up the current
    // tag as it starts.
    EXPECT_TRUE(entry(menu, "saved")->isActive());

    QTest::mouseClick(entry(menu, "history"), Qt::LeftButton);
    EXPECT_EQ(window.panels().activePanelTag(), QStringLiteral("history"));
    EXPECT_TRUE(entry(menu, "history")->isActive());
    EXPECT_FALSE(entry(menu, "saved")->isActive());

    // Pressing the already active entry clears the panel tag. The sidebar menu itself stays open,
    // and the entry loses both its active and checked states.
    QTest::mouseClick(entry(menu, "history"), Qt::LeftButton);
    EXPECT_EQ(window.panels().activePanelTag(), QString());
    EXPECT_TRUE(window.panels().showSidebarMenu());
    EXPECT_FALSE(entry(menu, "history")->isActive());
    EXPECT_FALSE(entry(menu, "history")->isChecked());

    // The window changing the tag by itself moves the highlight too.
    window.panels().setActivePanelTag(QStringLiteral("whatsnew"));
    EXPECT_TRUE(entry(menu, "whatsnew")->isActive());
}

TEST(SideMenuTest, EveryWayOfPressingAnEntryOrTheDonationActsAlike) {
    UiFixture ui;
    ui.deployment.donationUrl = QStringLiteral("https://donate.example/vellomar");
    ContentView& window = ui.window();
    window.panels().setShowSidebarMenu(true);
    SideMenu menu(ui.environment());
    menu.resize(267, 500);
    menu.show();
    // The menu is made the active window so that keyboard-based operations reach its buttons.
    QApplication::setActiveWindow(&menu);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    // Each way of pressing is applied twice per entry: the first press opens that panel and the
    // second press closes it again.
    for (const Operation how : allOperations()) {
        for (const char* tag : {"saved", "history", "stats", "whatsnew"}) {
            operate(entry(menu, tag), how);
            EXPECT_EQ(window.panels().activePanelTag(), QLatin1String(tag)) << nameOf(how);
            EXPECT_TRUE(entry(menu, tag)->isChecked()) << tag << " by " << nameOf(how);
            operate(entry(menu, tag), how);
            EXPECT_EQ(window.panels().activePanelTag(), QString()) << tag << " by " << nameOf(how);
            EXPECT_FALSE(entry(menu, tag)->isChecked()) << tag << " by " << nameOf(how);
        }
    }
    ASSERT_NE(menu.donationButton(), nullptr);
    for (const Operation how : allOperations()) {
        if (how == Operation::accessibleToggle) continue;  // a plain button offers Press only
        // The list is cleared before each press, so every operation must open exactly one URL on
        // its own.
        ui.openedUrls.clear();
        operate(menu.donationButton(), how);
        EXPECT_EQ(ui.openedUrls.size(), 1) << nameOf(how);
    }
}

TEST(SideMenuTest, VersionLinesFallBackToOnePointZero) {
    // The guard is declared before the fixture, so it is destroyed last and restores the version
    // after everything built here is gone.
    VersionGuard guard;
    UiFixture ui;
    // An empty version shows as "1.0", while "2.3.4" is shown unchanged. Both the menu entry and
    // the What's New header must agree.
    for (const auto& [version, shown] : {std::pair{"", "1.0"}, std::pair{"2.3.4", "2.3.4"}}) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
        SideMenu menu(ui.environment());
        EXPECT_EQ(entry(menu, "whatsnew")->text(), QStringLiteral("What's New  ") + QLatin1String(shown));
        WhatsNewPanel panel(ui.environment());
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("whats_new_version"))->text(),
                  QStringLiteral("Version ") + QLatin1String(shown));
    }
}

TEST(SideMenuTest, TheDonationEntryNeedsAnHttpsPageFromTheSettings) {
    UiFixture ui;
    {
        SideMenu menu(ui.environment());
        // The fixture's default deployment has no donation URL, so no button is built.
        EXPECT_EQ(menu.donationButton(), nullptr);
        // What's New keeps its 8 above the bottom with nothing under it.
        menu.resize(267, 500);
        menu.layout()->activate();
        // QRect::bottom is top plus height minus one, so the gap is height minus one minus bottom.
        // With height 500, a gap of 8 means bottom is 491.
        EXPECT_EQ(menu.height() - 1 - entry(menu, "whatsnew")->geometry().bottom(), 8);
    }
    // Plain http, file, javascript and non-URL values are all refused. Per the test name, only an
    // https page produces the button.
    for (const char* refused :
         {"http://donate.example/vellomar", "file:///tmp/page.html", "javascript:alert(1)", "not a page"}) {
        ui.deployment.donationUrl = QString::fromLatin1(refused);
        SideMenu menu(ui.environment());
        EXPECT_EQ(menu.donationButton(), nullptr) << refused;
    }

    qputenv("VELLOMAR_DONATION_URL", "https://donate.example/vellomar");
    // The variable is read into the deployment and then unset at once. The value stays in the
    // deployment without leaking into other tests' environments.
    ui.deployment.applyEnvironment();
    qunsetenv("VELLOMAR_DONATION_URL");
    SideMenu menu(ui.environment());
    ASSERT_NE(menu.donationButton(), nullptr);
    EXPECT_EQ(menu.donationButton()->text(), QStringLiteral("Buy me a coffee"));
    QTest::mouseClick(menu.donationButton(), Qt::LeftButton);
    EXPECT_EQ(ui.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://donate.example/vellomar"))});
}

TEST(WhatsNewPanelTest, OpensOnTheChangelogAndTogglesToTwelveTips) {
    UiFixture ui;
    WhatsNewPanel panel(ui.environment());
    showPanel(panel);
    auto* title = panel.findChild<QLabel*>(QStringLiteral("panel_title"));
    auto* toggle = panel.findChild<QPushButton*>(QStringLiteral("hacks_toggle"));
    auto* version = panel.findChild<QLabel*>(QStringLiteral("whats_new_version"));
    EXPECT_EQ(title->text(), QStringLiteral("What's New"));
    EXPECT_EQ(toggle->text(), QStringLiteral("App Hacks"));
    EXPECT_TRUE(version->isVisible());
    // The changelog opens first and holds six version cards.
    EXPECT_EQ(panel.findChildren<QWidget*>(QStringLiteral("version_card")).size(), 6);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(title->text(), QStringLiteral("App Hacks"));
    // In the tips view the toggle turns into a close mark, the version line hides, and the grid
    // lays its tips out in six rows.
    EXPECT_EQ(toggle->text(), QStringLiteral("✕"));
    EXPECT_FALSE(version->isVisible());
    const auto* grid = panel.findChild<QWidget*>(QStringLiteral("hacks_grid"));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(static_cast<QGridLayout*>(grid->layout())->rowCount(), 6);

    // Pressing the toggle again returns to the changelog view.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(version->isVisible());
    EXPECT_FALSE(grid->isVisible());
}

TEST(WhatsNewPanelTest, TextsSpeakOfThisDesktop) {
    QStringList all;
    // Gathers every changelog item and every tip title and description, so that each string is
    // scanned for the other desktop's terms.
    for (const auto& version : WhatsNewContent::versions()) all += version.items;
    for (const auto& hack : WhatsNewContent::hacks()) all << hack.title << hack.description;
    for (const QString& text : all) {
        for (const char* foreign : {"Mac", "⌘", "Keychain", "Menu bar", "Tap "}) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(foreign))) << text.toStdString();
        }
    }
    // Shortcuts are Ctrl keys under a keyboard, not the other system's command-key badge.
    for (const auto& hack : WhatsNewContent::hacks()) {
        // Every tip must name a symbol the symbol set knows.
        EXPECT_TRUE(symbols::has(hack.symbol)) << hack.symbol.toStdString();
        if (hack.title.startsWith(QStringLiteral("Ctrl+"))) {
            EXPECT_EQ(hack.symbol, QStringLiteral("keyboard")) << hack.title.toStdString();
        }
    }
    // These exact strings pin the desktop wording, so a rewrite that drops any of them fails here.
    EXPECT_TRUE(all.contains(QStringLiteral("Ctrl+U — Upload")));
    EXPECT_TRUE(all.contains(QStringLiteral("Ctrl+O — Open File")));
    EXPECT_TRUE(all.contains(QStringLiteral("Keyring Secure")));
    EXPECT_TRUE(all.contains(QStringLiteral("OAuth for all three platforms — tokens stored in the system keyring")));
    EXPECT_TRUE(all.contains(QStringLiteral("Desktop notifications on upload complete or failed")));
    EXPECT_TRUE(all.contains(QStringLiteral("Tray icon shows live upload percentage")));
    EXPECT_TRUE(all.contains(QStringLiteral("Tray icon showing live upload state")));
    EXPECT_TRUE(all.contains(
        QStringLiteral("After uploading, click ↗ next to any platform in History to open the post directly.")));
}

TEST(WhatsNewPanelTest, ItsNewestEntryIsTheVersionTheApplicationReports) {
    // The first version entry counts as the newest, and it must match the version the build
    // reports.
    EXPECT_EQ(WhatsNewContent::versions().first().version, build_info::version());
}

// Every control a screen reader meets has a name and a role.
TEST(PanelAccessibilityTest, EveryControlHasANameAndARole) {
    UiFixture ui;
    // A donation URL is set so that the menu's donation button exists and is checked too.
    ui.deployment.donationUrl = QStringLiteral("https://donate.example/");
    UploadEvent failed;
    failed.date = QDateTime::currentDateTimeUtc();
    failed.platforms = {"youtube", "instagram"};
    failed.failedPlatforms = {"youtube"};
    failed.instagramURL = QStringLiteral("https://www.instagram.com/reel/1/");
    // The failed batch is recorded three times so the history panel has rows with their buttons.
    // record returns nullopt on success.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.history.record(failed), std::nullopt);
    Draft draft;
    draft.date = failed.date;
    draft.platforms = {"youtube"};
    // One saved draft gives the saved-drafts panel a card with its buttons.
    EXPECT_TRUE(ui.drafts.save(draft));

    std::vector<std::unique_ptr<QWidget>> views;
    views.push_back(std::make_unique<SideMenu>(ui.environment()));
    views.push_back(std::make_unique<HistoryPanel>(ui.environment()));
    views.push_back(std::make_unique<SavedDraftsPanel>(ui.environment()));
    views.push_back(std::make_unique<StatsPanel>(ui.environment()));
    views.push_back(std::make_unique<WhatsNewPanel>(ui.environment()));
    int controls = 0;
    for (const auto& view : views) {
        showPanel(*view);
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
            // A toggling button may report itself as a checkbox, so either role is accepted.
            EXPECT_TRUE(accessible->role() == QAccessible::Button || accessible->role() == QAccessible::CheckBox)
                << button->objectName().toStdString();
            ++controls;
        }
    }
    // Requiring more than twelve buttons guards against the panels building too little content for
    // the checks above to mean anything.
    EXPECT_GT(controls, 12);
}

}  // namespace
}  // namespace vellomar::testing
