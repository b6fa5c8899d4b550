#pragma once

#include "platform/deployment_settings.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vellomar {

// Brings the many shapes of a LinkedIn post id (URN, encoded URN, bare digits,
// older stored links) to the one feed link the program records and opens.
class LinkedInPermalink {
public:
    explicit LinkedInPermalink(const DeploymentSettings& settings = DeploymentSettings());

    static QString normalizePostURN(const QString& text);
    // The URN when it names a post the web feed can show.
    static std::optional<QString> browserURN(const QString& text);
    QString feedURL(const QString& text) const;
    std::optional<QUrl> urlFromStored(const QString& stored) const;

private:
    std::optional<QString> legacyUGCPostURL(const QString& activityFeedURL) const;

    QString webHost_;
};

}  // namespace vellomar
