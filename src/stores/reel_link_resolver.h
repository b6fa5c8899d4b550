#pragma once

#include <QString>

#include <optional>

namespace vellomar {

// What the history's link repair needs of the Facebook post-link helpers; the
// application puts the real ones behind it, tests a fake.
class ReelLinkResolver {
public:
    virtual ~ReelLinkResolver() = default;

    // Whether a stored link already names a reel. No network; any thread.
    virtual bool isReelLink(const QString& storedLink) const = 0;
    // The Graph object id a stored link names, if any. No network; any thread.
    virtual std::optional<QString> storedObjectId(const QString& storedLink) const = 0;
    // The canonical reel link of a video, or none. May take seconds: called off
    // the main thread, one call at a time.
    virtual std::optional<QString> fetchReelLink(const QString& objectId, const QString& pageToken,
                                                 const std::optional<QString>& pageId) = 0;
};

}  // namespace vellomar
