#include "platform/deployment_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

TEST(DeploymentSettings, DefaultsToRealHostsAndEmptySecrets) {
    const DeploymentSettings settings;
    EXPECT_EQ(settings.graphApiHost, QStringLiteral("https://graph.facebook.com"));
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
    file.write("[relay]\nurl=https://relay.example/\ntoken=abc\n[hosts]\ngraphApi=http://127.0.0.1:9/\n");
    file.close();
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
    qunsetenv("VELLOMAR_RELAY_TOKEN");
    EXPECT_EQ(settings.relayToken, QStringLiteral("from-env"));
    EXPECT_EQ(settings.relayUrl, QStringLiteral("https://relay.example"));
}

TEST(DeploymentSettings, OnlyPlainHttpOnLoopbackIsATestHost) {
    EXPECT_TRUE(DeploymentSettings::isLocalTestHost(QStringLiteral("http://127.0.0.1:8080")));
    EXPECT_FALSE(DeploymentSettings::isLocalTestHost(QStringLiteral("https://127.0.0.1:8080")));
    EXPECT_FALSE(DeploymentSettings::isLocalTestHost(QStringLiteral("http://example.com")));
    EXPECT_FALSE(DeploymentSettings::isLocalTestHost(QStringLiteral("http://127.0.0.1.example.com")));
}
