/*
 * Adapts FacebookPermalink to ReelLinkResolver, so the link repair can run against either this or
 * a fake, and each method passes its arguments straight to the permalink helper it holds.
 */
#pragma once

#include "core/links/facebook_permalink.h"
#include "stores/reel_link_resolver.h"

namespace vellomar {

// The history's link repair over the real Facebook post-link rules and Graph look-up.
class FacebookReelLinkResolver : public ReelLinkResolver {
public:
    explicit FacebookReelLinkResolver(FacebookPermalink permalink) : permalink_(std::move(permalink)) {}

    bool isReelLink(const QString& storedLink) const override { return permalink_.containsReelMarker(storedLink); }
    std::optional<QString> storedObjectId(const QString& storedLink) const override {
        return permalink_.storedObjectId(storedLink);
    }
    // An exception derived from std::exception thrown here reaches findCorrections, which skips
    // that link.
    std::optional<QString> fetchReelLink(const QString& objectId, const QString& pageToken,
                                         const std::optional<QString>& pageId) override {
        return permalink_.fetchPermalink(objectId, pageToken, pageId);
    }

private:
    FacebookPermalink permalink_;
};

}  // namespace vellomar
