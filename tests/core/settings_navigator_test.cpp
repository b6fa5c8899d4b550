/*
 * Checks that SettingsNavigator stores the chosen settings tab in Preferences, then runs its
 * activate callback, then emits openRequested, and maps each platform to a tab name. The fixture
 * logs every step together with the tab stored at that moment, so a test sees both the order and
 * that the write came first.
 */
#include "core/settings_navigator.h"
#include "platform/preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

// Records what happens, in order, and what the preference held at each step.
class SettingsNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both connections use the fixture's context object, so they end when the fixture is
        // destroyed.
        QObject::connect(&preferences, &Preferences::valueChanged, &context,
                         [this](const QString& key) { record(QStringLiteral("write ") + key); });
        QObject::connect(&navigator, &SettingsNavigator::openRequested, &context,
                         [this] { record(QStringLiteral("request")); });
    }

    void record(const QString& step) {
        // A dash stands for a tab that was never stored.
        steps.append(step + QStringLiteral(" @") +
                     preferences.stringValue(SettingsNavigator::selectedTabKey).value_or(QStringLiteral("-")));
    }

    QTemporaryDir dir;
    Preferences preferences{dir.filePath(QStringLiteral("prefs.ini"))};
    QObject context;
    QStringList steps;
    // Declared after the preferences and the step list it uses; its callback logs the activate
    // step.
    SettingsNavigator navigator{preferences, [this] { record(QStringLiteral("activate")); }};
};

}  // namespace

TEST_F(SettingsNavigatorTest, StoresTheTabBeforeActivatingAndRequesting) {
    navigator.open(QStringLiteral("linkedin"));
    EXPECT_EQ(steps, (QStringList{"write settingsSelectedTab @linkedin", "activate @linkedin", "request @linkedin"}));
    // Without a tab, the one stored last stays.
    steps.clear();
    navigator.open();
    EXPECT_EQ(steps, (QStringList{"activate @linkedin", "request @linkedin"}));
}

TEST_F(SettingsNavigatorTest, AnyTabNameIsStoredUnchangedAndTheLastOneWins) {
    navigator.open(QStringLiteral("youtube"));
    // An unknown name is neither rejected nor changed before it is stored.
    navigator.open(QStringLiteral("No Such Tab"));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("No Such Tab"));
    navigator.open(QStringLiteral("general"));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("general"));
    // Every open emits a request, including the one for an unknown tab.
    EXPECT_EQ(steps.filter(QStringLiteral("request")).size(), 3);
}

TEST(SettingsNavigator, EveryPlatformWithAnAccountHasItsOwnTab) {
    EXPECT_EQ(SettingsNavigator::tabNames(), (QStringList{"general", "facebook", "instagram", "linkedin", "youtube"}));
    const std::pair<Platform, const char*> cases[] = {
        {Platform::facebook, "facebook"}, {Platform::instagram, "instagram"}, {Platform::linkedin, "linkedin"},
        {Platform::youtube, "youtube"},   {Platform::tiktok, "general"},
    };
    for (const auto& [platform, tab] : cases) {
        EXPECT_EQ(SettingsNavigator::tabFor(platform), QLatin1String(tab));
    }
}
