/*
 * Tests the theme's look. Each text role of both palettes must reach a 4.5 contrast on its ground.
 * The figure font must give all digits one width. The display font must fall back until its
 * packaged face loads. theme::apply must set the style, palette, font and application icons on the
 * running application. The display-font test needs no other test to have loaded that face first,
 * and apply changes the application for whatever runs after it.
 */
#include "contrast.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyle>

#include <gtest/gtest.h>

#include <utility>

namespace vellomar {
namespace {

using testing::contrast;
using testing::luminance;

TEST(ThemeTest, BothPalettesKeepTheirTextReadableOnTheirGround) {
    struct Case {
        const char* name;
        QPalette palette;
    };
    // Each pair is a text role and the ground it is drawn on.
    const QList<std::pair<QPalette::ColorRole, QPalette::ColorRole>> pairs{
        {QPalette::WindowText, QPalette::Window},       {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},       {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
    };
    for (const Case& c : {Case{"dark", theme::darkPalette()}, Case{"main window", theme::mainWindowPalette()}}) {
        for (const auto& [text, ground] : pairs) {
            // Only the Active and Inactive groups are held to the ratio here.
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                // 4.5 is the WCAG AA minimum for normal-size text.
                EXPECT_GE(contrast(c.palette.color(group, text), c.palette.color(group, ground)), 4.5)
                    << c.name << " role " << int(text) << " on " << int(ground);
            }
        }
    }
    // A window luminance under 0.05 keeps the dark palette really dark, beyond its text contrast.
    EXPECT_LT(luminance(theme::darkPalette().color(QPalette::Window)), 0.05);
    EXPECT_EQ(theme::mainWindowPalette().color(QPalette::Window), theme::hex(QStringLiteral("#3DC8EC")));
    EXPECT_EQ(theme::mainWindowPalette().color(QPalette::WindowText), theme::hex(QStringLiteral("#0a2a35")));
}

TEST(ThemeTest, FiguresUseAFaceWhoseDigitsShareOneWidth) {
    const QFont figures = theme::monospacedDigitsFont(11, QFont::Medium);
    EXPECT_EQ(figures.pixelSize(), 11);
    EXPECT_EQ(QFontInfo(figures).family(), QStringLiteral("DejaVu Sans")) << "fonts-dejavu-core is installed";
    const QFontMetricsF metrics(figures);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // Equal advances for all ten digits keep columns of changing numbers from shifting sideways.
    for (char digit = '1'; digit <= '9'; ++digit) EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero);
}

TEST(ThemeTest, TheWordmarkFaceFallsBackUntilThePackagedFaceLoads) {
    // The display family is process-wide state that stays empty until a load succeeds.
    ASSERT_TRUE(theme::displayFontFamily().isEmpty()) << "nothing loaded it before this test";
    // A failed load must leave the family empty, so the font below is the fallback.
    EXPECT_FALSE(theme::loadDisplayFont(QStringLiteral("/nonexistent/Display.otf")));
    const QFont fallback = theme::displayFont(20);
    EXPECT_EQ(fallback.pixelSize(), 20);
    EXPECT_EQ(fallback.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_GE(fallback.weight(), QFont::Bold);

    // The rest needs the packaged face on disk, so the test skips without it rather than failing.
    if (!QFile::exists(theme::displayFontPath())) GTEST_SKIP() << "fonts-league-spartan is not installed";
    ASSERT_TRUE(theme::loadDisplayFont(theme::displayFontPath()));
    const QFont wordmark = theme::displayFont(20);
    EXPECT_EQ(wordmark.pixelSize(), 20);
    // QFontInfo reports the face actually matched, so this shows the loaded family is really in
    // use.
    EXPECT_EQ(QFontInfo(wordmark).family(), theme::displayFontFamily());
    EXPECT_NE(theme::displayFontFamily(), QStringLiteral("DejaVu Sans"));
}

TEST(ThemeTest, ApplyingTheLookSetsFusionTheDarkPaletteTheFontAndTheIcons) {
    // apply acts on the global application object, so its effects outlast this test.
    theme::apply(*qApp);
    EXPECT_EQ(qApp->style()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), theme::darkPalette().color(QPalette::Window));
    EXPECT_EQ(QApplication::font().pixelSize(), 13);

    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    // The window icon must offer at least these three square sizes.
    for (int side : {48, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    const QImage large = theme::applicationIcon().pixmap(QSize(256, 256)).toImage();
    EXPECT_EQ(large.size(), QSize(256, 256));
    // An opaque centre pixel shows the icon really drew something at 256 px.
    EXPECT_EQ(large.pixelColor(128, 128).alpha(), 255);

    // 28 logical pixels at ratio 2 make a 56-pixel image, whose centre (28, 28) must be opaque.
    const QPixmap header = theme::headerIconPixmap(28, 2.0);
    EXPECT_EQ(header.size(), QSize(56, 56));
    EXPECT_EQ(header.toImage().pixelColor(28, 28).alpha(), 255);
}

}  // namespace
}  // namespace vellomar
