#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vellomar {

// Where the platforms and the relay live, and the credentials of this
// installation. Nothing secret is built into the program: secrets come from
// $XDG_CONFIG_HOME/Vellomar/deployment.conf or VELLOMAR_* variables.
// Hosts are base addresses ("https://graph.facebook.com"), no trailing slash.
struct DeploymentSettings {
    QString facebookWebHost = QStringLiteral("https://www.facebook.com");
    QString graphApiHost = QStringLiteral("https://graph.facebook.com");
    QString instagramGraphHost = QStringLiteral("https://graph.instagram.com");
    QString instagramWebHost = QStringLiteral("https://www.instagram.com");
    QString linkedInWebHost = QStringLiteral("https://www.linkedin.com");
    QString linkedInSignInHost = QStringLiteral("https://www.linkedin.com");
    QString linkedInRestHost = QStringLiteral("https://api.linkedin.com");
    QString googleSignInHost = QStringLiteral("https://accounts.google.com");
    QString googleTokenHost = QStringLiteral("https://oauth2.googleapis.com");
    QString googleApiHost = QStringLiteral("https://www.googleapis.com");
    QString youTubeWatchHost = QStringLiteral("https://www.youtube.com");

    QString relayUrl;
    QString relayToken;
    QString metaAppId;
    QString metaAppSecret;
    QString googleClientId;
    QString googleClientSecret;
    QString linkedInClientId;
    QString linkedInClientSecret;
    // The donation page the side menu offers; empty hides its entry.
    QString donationUrl;

    // Our release feed; empty means the installation checks for no updates.
    QString updateFeedUrl;

    // One row per setting: its key in the file and its environment variable.
    struct Key {
        const char* fileKey;
        const char* environmentVariable;
        QString DeploymentSettings::*field;
        bool secret;
    };
    static const QList<Key>& keys();

    // The file, then the environment on top. `warnings` receives sentences
    // such as a file readable by others, or one that cannot be read or is no
    // regular file and so is ignored (never a value). Only a regular file is opened.
    static DeploymentSettings load(QStringList* warnings = nullptr);
    static DeploymentSettings fromFile(const QString& path, QStringList* warnings = nullptr);
    void applyEnvironment();

    static QString defaultPath();

    // The donation page when one is set and it is an https address.
    std::optional<QUrl> donationPage() const;

    // True when the host is plain http on 127.0.0.1 (a local test server), the
    // one case where a credential may go to a non-https address.
    static bool isLocalTestHost(const QString& host);
};

}  // namespace vellomar
