/*
 * Maps a platform key to its card pill, its sort rank and its display name. Each lookup starts
 * from platformFromRawValue, and a key that names no platform falls back to its own text.
 */
#include "window/platform_pill.h"

#include "core/models/platform.h"
#include "window/window_palette.h"

#include <algorithm>

namespace vellomar {

PlatformPill PlatformPill::forKey(const QString& key) {
    const std::optional<Platform> platform = platformFromRawValue(key);
    if (platform) {
        if (const std::optional<QLatin1String> hex = window_palette::brandColor(*platform)) {
            return {shortCode(*platform), *hex};
        }
    }
    // Reached for an unknown key or for a platform without a brand colour: the first two letters,
    // upper-cased, on deep blue, so "vimeo" gives "VI".
    return {key.left(2).toUpper(), window_palette::deepBlue};
}

int PlatformPill::rank(const QString& key) {
    const std::optional<Platform> platform = platformFromRawValue(key);
    const qsizetype index = platform ? servedPlatforms().indexOf(*platform) : -1;
    // Keys outside servedPlatforms rank 99, which sorts them after the served ones; stable_sort in
    // ordered keeps their relative order.
    return index < 0 ? 99 : int(index);
}

QStringList PlatformPill::ordered(QStringList keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return keys;
}

QString PlatformPill::name(const QString& key) {
    const std::optional<Platform> platform = platformFromRawValue(key);
    return platform ? displayName(*platform) : key;
}

}  // namespace vellomar
