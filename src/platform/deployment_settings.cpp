/*
 * Loads the installation's deployment settings in three layers: the struct defaults, then the INI
 * file, then VELLOMAR_* environment variables on top. One table ties each setting to its file key,
 * its variable, its member and whether it is secret. fromFile and applyEnvironment both walk that
 * table, clean each value the same way and pass each secret to rememberSecret. A file that others
 * can read gets a warning but is still read. donationPage and isLocalTestHost judge addresses for
 * callers.
 */
#include "platform/deployment_settings.h"

#include "platform/secret_redaction.h"
#include "platform/settings_file.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

namespace vellomar {

const QList<DeploymentSettings::Key>& DeploymentSettings::keys() {
    using S = DeploymentSettings;
    // A member with no row here can never be set from the file or the environment; table order is
    // the order of reading.
    static const QList<Key> table = {
        {"hosts/facebookWeb", "VELLOMAR_FACEBOOK_WEB_HOST", &S::facebookWebHost, false},
        {"hosts/graphApi", "VELLOMAR_GRAPH_API_HOST", &S::graphApiHost, false},
        {"hosts/instagramGraph", "VELLOMAR_INSTAGRAM_GRAPH_HOST", &S::instagramGraphHost, false},
        {"hosts/instagramWeb", "VELLOMAR_INSTAGRAM_WEB_HOST", &S::instagramWebHost, false},
        {"hosts/linkedInWeb", "VELLOMAR_LINKEDIN_WEB_HOST", &S::linkedInWebHost, false},
        {"hosts/linkedInSignIn", "VELLOMAR_LINKEDIN_SIGNIN_HOST", &S::linkedInSignInHost, false},
        {"hosts/linkedInRest", "VELLOMAR_LINKEDIN_REST_HOST", &S::linkedInRestHost, false},
        {"hosts/googleSignIn", "VELLOMAR_GOOGLE_SIGNIN_HOST", &S::googleSignInHost, false},
        {"hosts/googleToken", "VELLOMAR_GOOGLE_TOKEN_HOST", &S::googleTokenHost, false},
        {"hosts/googleApi", "VELLOMAR_GOOGLE_API_HOST", &S::googleApiHost, false},
        {"hosts/youTubeWatch", "VELLOMAR_YOUTUBE_WATCH_HOST", &S::youTubeWatchHost, false},
        {"relay/url", "VELLOMAR_RELAY_URL", &S::relayUrl, false},
        {"relay/token", "VELLOMAR_RELAY_TOKEN", &S::relayToken, true},
        {"meta/appId", "VELLOMAR_META_APP_ID", &S::metaAppId, false},
        {"meta/appSecret", "VELLOMAR_META_APP_SECRET", &S::metaAppSecret, true},
        {"google/clientId", "VELLOMAR_GOOGLE_CLIENT_ID", &S::googleClientId, false},
        {"google/clientSecret", "VELLOMAR_GOOGLE_CLIENT_SECRET", &S::googleClientSecret, true},
        {"linkedIn/clientId", "VELLOMAR_LINKEDIN_CLIENT_ID", &S::linkedInClientId, false},
        {"linkedIn/clientSecret", "VELLOMAR_LINKEDIN_CLIENT_SECRET", &S::linkedInClientSecret, true},
        {"updates/feedUrl", "VELLOMAR_UPDATE_FEED_URL", &S::updateFeedUrl, false},
        {"links/donationUrl", "VELLOMAR_DONATION_URL", &S::donationUrl, false},
    };
    return table;
}

// Example: with XDG_CONFIG_HOME unset and home at /home/u, the path is
// /home/u/.config/Vellomar/deployment.conf.
QString DeploymentSettings::defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Vellomar/deployment.conf");
}

namespace {

QString cleaned(const DeploymentSettings::Key& key, QString value) {
    value = value.trimmed();
    // Hosts are joined with paths that start with "/".
    if (QByteArray(key.fileKey).startsWith("hosts/") || QByteArray(key.fileKey) == "relay/url") {
        while (value.endsWith(QLatin1Char('/'))) {
            value.chop(1);
        }
    }
    return value;
}

}  // namespace

DeploymentSettings DeploymentSettings::fromFile(const QString& path, QStringList* warnings) {
    DeploymentSettings settings;
    const SettingsFile file = SettingsFile::check(path, QStringLiteral("its settings were not read."));
    if (!file.usable) {
        if (warnings && !file.warning.isEmpty()) {
            warnings->append(file.warning);
        }
        return settings;
    }
    // Group or other read permission only adds a warning; the values are still loaded below.
    if (warnings && (file.mode & (S_IRGRP | S_IROTH))) {
        warnings->append(
            QStringLiteral("%1 can be read by other users; it holds secrets, make it readable only by you (chmod 600).")
                .arg(path));
    }
    QSettings ini(path, QSettings::IniFormat);
    for (const Key& key : keys()) {
        // An absent key gives an invalid variant and keeps the default. A key written with no
        // value is valid and replaces the default with an empty string.
        const QVariant value = ini.value(QString::fromLatin1(key.fileKey));
        if (value.isValid()) {
            settings.*(key.field) = cleaned(key, value.toString());
            if (key.secret) {
                // The secret is recorded after cleaning, so the remembered text is exactly the
                // stored value.
                rememberSecret(settings.*(key.field));
            }
        }
    }
    return settings;
}

void DeploymentSettings::applyEnvironment() {
    for (const Key& key : keys()) {
        // A variable that is set but empty still overrides. An empty VELLOMAR_UPDATE_FEED_URL, for
        // example, turns update checks off.
        if (qEnvironmentVariableIsSet(key.environmentVariable)) {
            this->*(key.field) = cleaned(key, qEnvironmentVariable(key.environmentVariable));
            if (key.secret) {
                rememberSecret(this->*(key.field));
            }
        }
    }
}

DeploymentSettings DeploymentSettings::load(QStringList* warnings) {
    // The environment is applied after the file, so a variable wins over the same key in the file.
    DeploymentSettings settings = fromFile(defaultPath(), warnings);
    settings.applyEnvironment();
    return settings;
}

std::optional<QUrl> DeploymentSettings::donationPage() const {
    const QUrl url(donationUrl, QUrl::StrictMode);
    if (donationUrl.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

bool DeploymentSettings::isLocalTestHost(const QString& host) {
    const QUrl url(host);
    return url.scheme() == QStringLiteral("http") && url.host() == QStringLiteral("127.0.0.1");
}

}  // namespace vellomar
