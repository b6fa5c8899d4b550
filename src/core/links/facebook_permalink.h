#pragma once

#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace vellomar {

// Every rule about Facebook reel links: building one from an id, bringing a
// stored link to the canonical form, and asking the Graph API for a reel link.
// Holds only the hosts, the pause between look-up tries and the client that asks.
class FacebookPermalink {
public:
    // Waits between look-up tries; a stop request ends it early.
    using Pause = std::function<void(std::chrono::milliseconds, std::stop_token)>;

    static constexpr int lookUpTries = 4;
    static constexpr std::chrono::seconds pauseBetweenTries{2};

    explicit FacebookPermalink(const DeploymentSettings& settings = DeploymentSettings(), Pause pause = {},
                               HttpClient http = HttpClient());

    QString reelURL(const QString& reelId) const;
    std::optional<QUrl> urlFromStored(const QString& stored) const;
    std::optional<QString> sanitizeForStorage(const std::optional<QString>& link) const;
    std::optional<QString> storedObjectId(const QString& stored) const;
    // Whether stored text already names a reel (it contains the reel marker).
    bool containsReelMarker(const QString& stored) const;

    // Blocks on the network (up to eight requests): call it off the main thread.
    // Never fails; every problem gives no link.
    std::optional<QString> fetchPermalink(const QString& objectId, const QString& pageToken,
                                          const std::optional<QString>& pageId, std::stop_token stopToken = {}) const;

    // Only ids of this shape enter a Graph path: ASCII digits, optionally two runs joined by "_".
    static bool isGraphObjectId(const QString& id);

private:
    std::optional<QString> reelId(const QString& text) const;
    std::optional<QString> fetchReelPermalink(const QString& objectId, const QString& pageToken,
                                              std::stop_token stopToken) const;

    QString siteRoot_;
    QString graphBase_;
    QString reelMarker_;
    Pause pause_;
    HttpClient http_;
};

}  // namespace vellomar
