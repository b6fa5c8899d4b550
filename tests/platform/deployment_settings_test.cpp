/*
 * Tests how deployment settings are read. Defaults come first, then a file overlaid by the
 * environment, then which hosts count as local test hosts. The last test puts a pipe, a folder, a
 * device link or an unreadable file where the settings and preferences files belong. Each reader
 * must then give one exact warning at once, keep to defaults or memory, and leave the path
 * unchanged.
 */
#include "platform/deployment_settings.h"

#include "fakes/permission_checks.h"
#include "platform/preferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace vellomar;

TEST(DeploymentSettings, DefaultsToRealHostsAndEmptySecrets) {
    const DeploymentSettings settings;
    EXPECT_EQ(settings.graphApiHost, QStringLiteral("https://graph.facebook.com"));
    // Walks every declared key through its member pointer, so each key marked secret is checked.
    for (const auto& key : DeploymentSettings::keys()) {
        if (key.secret) {
            EXPECT_TRUE((settings.*(key.field)).isEmpty()) << key.fileKey;
        }
    }
}

TEST(DeploymentSettings, FileThenEnvironmentOverride) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deployment.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The trailing slashes here are expected to be stripped, as the checks below show.
    file.write("[relay]\nurl=https://relay.example/\ntoken=abc\n[hosts]\ngraphApi=http://127.0.0.1:9/\n");
    file.close();
    // The file stays readable by others; exactly one warning is expected, and it must not quote
    // the token.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    QStringList warnings;
    DeploymentSettings settings = DeploymentSettings::fromFile(path, &warnings);
    EXPECT_EQ(settings.relayUrl, QStringLiteral("https://relay.example"));
    EXPECT_EQ(settings.relayToken, QStringLiteral("abc"));
    EXPECT_EQ(settings.graphApiHost, QStringLiteral("http://127.0.0.1:9"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings.first().contains(QStringLiteral("abc")));

    qputenv("VELLOMAR_RELAY_TOKEN", "from-env");
    settings.applyEnvironment();
    // Unset right after applying, so the override cannot reach later tests; only the token
    // changes.
    qunsetenv("VELLOMAR_RELAY_TOKEN");
    EXPECT_EQ(settings.relayToken, QStringLiteral("from-env"));
    EXPECT_EQ(settings.relayUrl, QStringLiteral("https://relay.example"));
}

TEST(DeploymentSettings, OnlyPlainHttpOnLoopbackIsATestHost) {
    EXPECT_TRUE(DeploymentSettings::isLocalTestHost(QStringLiteral("http://127.0.0.1:8080")));
    EXPECT_FALSE(DeploymentSettings::isLocalTestHost(QStringLiteral("https://127.0.0.1:8080")));
    EXPECT_FALSE(DeploymentSettings::isLocalTestHost(QStringLiteral("http://example.com")));
    // Starts like a loopback address but names another host.
    EXPECT_FALSE(DeploymentSettings::isLocalTestHost(QStringLiteral("http://127.0.0.1.example.com")));
}

// What may sit where a settings file belongs instead of one that can be read.
struct TroubledPath {
    const char* name;
    // Builds the obstacle at the given path.
    std::function<void(const QString& path)> make;
    // The phrase the expected warnings must contain.
    QString reason;
};

const QList<TroubledPath>& troubledPaths() {
    static const QList<TroubledPath> paths{
        {"named pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         QStringLiteral("is a named pipe, not a regular file")},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
         QStringLiteral("is a folder, not a regular file")},
        {"device", [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         QStringLiteral("is a device, not a regular file")},
        {"unreadable file",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("[relay]\ntoken=not-for-you\n");
             file.close();
             // An empty permission set; PermissionChecks below makes this deny access even when
             // running as root.
             QFile::setPermissions(path, {});
         },
         QStringLiteral("cannot be read (Permission denied)")},
    };
    return paths;
}

TEST(SettingsFiles, AnythingButAReadableRegularFileIsLeftAloneWithAWarningAtOnce) {
    for (const TroubledPath& troubled : troubledPaths()) {
        SCOPED_TRACE(troubled.name);
        QTemporaryDir dir;
        const QString deployment = dir.filePath(QStringLiteral("deployment.conf"));
        const QString preferencesFile = dir.filePath(QStringLiteral("Vellomar.ini"));
        // The same obstacle at both paths, so both readers are checked on identical ground.
        troubled.make(deployment);
        troubled.make(preferencesFile);
        // Type, link, size and modification time, compared at the end to show neither reader
        // touched the path.
        const auto state = [&] {
            const QFileInfo info(preferencesFile);
            return QStringList{QString::number(info.isFile()), QString::number(info.isSymLink()),
                               QString::number(info.size()), info.lastModified().toString(Qt::ISODateWithMs)};
        };
        const QStringList before = state();
        const vellomar::testing::PermissionChecks asAUser;
        QElapsedTimer clock;
        clock.start();

        QStringList warnings;
        const DeploymentSettings settings = DeploymentSettings::fromFile(deployment, &warnings);
        EXPECT_EQ(settings.relayToken, QString());
        EXPECT_EQ(warnings,
                  QStringList{deployment + u' ' + troubled.reason + QStringLiteral("; its settings were not read.")});

        {
            // Scoped so the preferences are destroyed before the time and state checks, which then
            // cover destruction too.
            Preferences preferences(preferencesFile);
            EXPECT_EQ(preferences.warning(), preferencesFile + u' ' + troubled.reason +
                                                 QStringLiteral("; preferences are kept only until Vellomar quits."));
            preferences.setString(QStringLiteral("kept"), QStringLiteral("for this run"));
            preferences.sync();
            EXPECT_EQ(preferences.stringValue(QStringLiteral("kept")), QStringLiteral("for this run"));
        }
        // Reading a pipe or device must not block, so both readers together take under a second.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(state(), before);
        // Gives the owner read and write back before QTemporaryDir removes the directory.
        QFile::setPermissions(deployment, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(preferencesFile, QFile::ReadOwner | QFile::WriteOwner);
    }
}
