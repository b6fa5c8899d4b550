#pragma once

#include "core/links/facebook_permalink.h"
#include "core/links/linkedin_permalink.h"
#include "platform/deployment_settings.h"
#include "stores/upload_event.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vellomar {

// The links of a history event that may be shown and opened. Stored text comes
// from disk and from the platforms' answers, so only https addresses pass, and
// plain http only to a local test host this installation configured; anything
// else counts as no link and never reaches the browser.
class PostLinks {
public:
    struct Link {
        QString label;  // "↗ FB"
        QString colorHex;
        QUrl url;

        bool operator==(const Link&) const = default;
    };

    explicit PostLinks(const DeploymentSettings& settings = DeploymentSettings());

    // In the order Facebook, Instagram, LinkedIn, YouTube.
    QList<Link> of(const UploadEvent& event) const;
    bool allows(const QUrl& url) const;

private:
    std::optional<QUrl> checked(std::optional<QUrl> url) const;

    FacebookPermalink facebook_;
    LinkedInPermalink linkedin_;
    QList<QUrl> localTestHosts_;
};

}  // namespace vellomar
