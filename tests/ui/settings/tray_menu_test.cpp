/*
 * Tests the tray menu. Its status section holds one row per visible platform with that platform's
 * upload state, and follows progress and visibility changes. Its command entries reach the
 * application, which the tests see through the fixture's counters. Its status icons take their
 * colours from the menu's palette. statusRows() reads the section the way a tray host would,
 * straight from the menu's action list.
 */
#include "settings_fixture.h"
#include "ui/settings/tray_menu.h"

#include <QAction>

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

struct TrayMenuTest : SettingsFixture, ::testing::Test {
    // The texts between the "Upload Status" header and the next separator, as a tray host gets them.
    static QStringList statusRows(const QMenu& menu) {
        QStringList rows;
        bool inSection = false;
        for (const QAction* action : menu.actions()) {
            if (action->objectName() == QLatin1String("status_header")) {
                inSection = true;
            } else if (inSection && action->isSeparator()) {
                break;
            } else if (inSection) {
                // A disabled entry is drawn too faint to read in the desktop's menu.
                EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
                rows << action->text();
            }
        }
        return rows;
    }
};

TEST_F(TrayMenuTest, ListsEachVisiblePlatformsStateAndFollowsEveryChange) {
    TrayMenu menu(env);
    // With default preferences TikTok is hidden, and the other four platforms read Idle.
    EXPECT_EQ(statusRows(menu),
              (QStringList{QStringLiteral("Facebook \u2014 Idle"), QStringLiteral("Instagram \u2014 Idle"),
                           QStringLiteral("LinkedIn \u2014 Idle"), QStringLiteral("YouTube \u2014 Idle")}));

    // Uploading shows its percentage, while failed, done and cancelled show as words; TikTok
    // becomes visible and takes its place after YouTube.
    serviceOf(Platform::instagram).setProgress(UploadProgress::uploading(42, QStringLiteral("Uploading")));
    serviceOf(Platform::youtube).setProgress(UploadProgress::failed(QStringLiteral("quota"), std::nullopt));
    serviceOf(Platform::facebook).setProgress(UploadProgress::done(std::nullopt));
    serviceOf(Platform::linkedin).setProgress(UploadProgress::cancelled());
    preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
    EXPECT_EQ(statusRows(menu),
              (QStringList{QStringLiteral("Facebook \u2014 Done"), QStringLiteral("Instagram \u2014 42%"),
                           QStringLiteral("LinkedIn \u2014 Cancelled"), QStringLiteral("YouTube \u2014 Failed"),
                           QStringLiteral("TikTok \u2014 Idle")}));

    preferences.setBool(QStringLiteral("platformVisible_instagram"), false);
    // Instagram's progress moves on while its row is hidden, and once the row is shown again it
    // reads the new 43%.
    serviceOf(Platform::instagram).setProgress(UploadProgress::uploading(43, QStringLiteral("Uploading")));
    // Uploading at 100 shows as 100%, not as Done.
    serviceOf(Platform::youtube).setProgress(UploadProgress::uploading(100, QStringLiteral("Finishing")));
    EXPECT_EQ(statusRows(menu),
              (QStringList{QStringLiteral("Facebook \u2014 Done"), QStringLiteral("LinkedIn \u2014 Cancelled"),
                           QStringLiteral("YouTube \u2014 100%"), QStringLiteral("TikTok \u2014 Idle")}));

    // Shown again in its fixed place; with everything hidden only the header is left.
    preferences.setBool(QStringLiteral("platformVisible_instagram"), true);
    // Index 1 puts Instagram back between Facebook and LinkedIn.
    EXPECT_EQ(statusRows(menu).at(1), QStringLiteral("Instagram \u2014 43%"));
    for (const Platform platform : allPlatforms()) {
        preferences.setBool(QStringLiteral("platformVisible_") + rawValue(platform), false);
    }
    EXPECT_TRUE(statusRows(menu).isEmpty());
}

TEST_F(TrayMenuTest, ItsCommandsReachTheApplication) {
    TrayMenu menu(env);
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        // Separators and status rows are left out, so only the commands remain, in menu order.
        if (!action->isSeparator() && !action->objectName().startsWith(QLatin1String("status_"))) {
            texts << action->text();
        }
        // A key shown in a tray menu would work nowhere: the desktop's shell holds the keyboard there.
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Open Vellomar\u2026"), QStringLiteral("Settings\u2026"),
                                  QStringLiteral("Check for Updates\u2026"), QStringLiteral("Quit Vellomar")}));
    const auto action = [&](const char* name) { return menu.findChild<QAction*>(QString::fromLatin1(name)); };
    action("open_action")->trigger();
    action("settings_action")->trigger();
    EXPECT_FALSE(action("update_action")->isEnabled());  // no update feed here
    action("quit_action")->trigger();
    // Triggering a status row shows the main window, so together with the open action the count
    // reaches 2.
    action("status_youtube")->trigger();  // a status row leads to the window that shows the upload
    EXPECT_EQ(mainWindowShown, 2);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quitRequested, 1);
}

// The symbols stand out from the menu's ground in light menus and dark ones alike.
TEST_F(TrayMenuTest, StatusSymbolsTakeTheMenusTextColours) {
    TrayMenu menu(env);
    // An icon's ink is taken as its most opaque pixel in a 16 by 16 pixmap at scale 1.
    const auto inkOf = [](const QIcon& icon, QIcon::Mode mode) {
        const QImage image = icon.pixmap(QSize(16, 16), 1.0, mode).toImage();
        QColor strongest(Qt::transparent);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > strongest.alpha()) strongest = image.pixelColor(x, y);
            }
        }
        return strongest;
    };
    for (const bool light : {true, false}) {
        QPalette palette;
        // The light palette uses black on white and the dark one white on near-black, both with
        // the same grey for disabled text.
        palette.setColor(QPalette::Window, light ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::WindowText, light ? QColor(Qt::black) : QColor(Qt::white));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        menu.setPalette(palette);
        const QAction* row = menu.findChild<QAction*>(QStringLiteral("status_instagram"));
        ASSERT_TRUE(row);
        // The normal icon must use the palette's text colour and the disabled icon the grey,
        // compared through rgb(), which ignores alpha.
        EXPECT_EQ(inkOf(row->icon(), QIcon::Normal).rgb(), palette.color(QPalette::WindowText).rgb()) << light;
        EXPECT_EQ(inkOf(row->icon(), QIcon::Disabled).rgb(), QColor(0x80, 0x80, 0x80).rgb()) << light;
    }
}

}  // namespace
}  // namespace vellomar::testing
