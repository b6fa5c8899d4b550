#include "core/settings_navigator.h"
#include "platform/in_process_notifications.h"
#include "platform/preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

// Records what happens, in order, and what the preference held at each step.
class SettingsNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::setShared(&preferences);
        SettingsNavigator::setApplicationActivator([this] { record(QStringLiteral("activate")); });
        QObject::connect(&preferences, &Preferences::valueChanged, &context,
                         [this](const QString& key) { record(QStringLiteral("write ") + key); });
        QObject::connect(&InProcessNotifications::shared(), &InProcessNotifications::posted, &context,
                         [this](const QString& name) { record(QStringLiteral("post ") + name); });
    }
    void TearDown() override {
        SettingsNavigator::setApplicationActivator({});
        Preferences::setShared(nullptr);
    }

    void record(const QString& step) {
        steps.append(step + QStringLiteral(" @") +
                     preferences.stringValue(SettingsNavigator::selectedTabKey).value_or(QStringLiteral("-")));
    }

    QTemporaryDir dir;
    Preferences preferences{dir.filePath(QStringLiteral("prefs.ini"))};
    QObject context;
    QStringList steps;
};

}  // namespace

TEST_F(SettingsNavigatorTest, StoresTheTabBeforeActivatingAndPosting) {
    SettingsNavigator::open(QStringLiteral("linkedin"));
    EXPECT_EQ(steps, (QStringList{"write settingsSelectedTab @linkedin", "activate @linkedin",
                                  "post VellomarOpenSettings @linkedin"}));
}

TEST_F(SettingsNavigatorTest, AnyTabNameIsStoredUnchangedAndTheLastOneWins) {
    SettingsNavigator::open(QStringLiteral("youtube"));
    SettingsNavigator::open(QStringLiteral("No Such Tab"));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("No Such Tab"));
    SettingsNavigator::open(QStringLiteral("general"));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("general"));
    EXPECT_EQ(steps.filter(QStringLiteral("post VellomarOpenSettings")).size(), 3);
}

TEST(SettingsNavigator, EveryPlatformWithAnAccountHasItsOwnTab) {
    EXPECT_EQ(SettingsNavigator::tabNames(),
              (QStringList{"general", "facebook", "instagram", "linkedin", "youtube"}));
    const std::pair<Platform, const char*> cases[] = {
        {Platform::facebook, "facebook"}, {Platform::instagram, "instagram"}, {Platform::linkedin, "linkedin"},
        {Platform::youtube, "youtube"},   {Platform::tiktok, "general"},
    };
    for (const auto& [platform, tab] : cases) {
        EXPECT_EQ(SettingsNavigator::tabFor(platform), QLatin1String(tab));
    }
}
