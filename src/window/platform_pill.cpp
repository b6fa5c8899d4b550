#include "window/platform_pill.h"

#include "core/models/platform.h"

#include <algorithm>

namespace vellomar {

PlatformPill PlatformPill::forKey(const QString& key) {
    const std::optional<Platform> platform = platformFromRawValue(key);
    if (platform == Platform::facebook) return {shortCode(*platform), QStringLiteral("#1877F2")};
    if (platform == Platform::instagram) return {shortCode(*platform), QStringLiteral("#E1306C")};
    if (platform == Platform::linkedin) return {shortCode(*platform), QStringLiteral("#0A66C2")};
    if (platform == Platform::youtube) return {shortCode(*platform), QStringLiteral("#FF0000")};
    return {key.left(2).toUpper(), QStringLiteral("#1a7a98")};
}

int PlatformPill::rank(const QString& key) {
    const std::optional<Platform> platform = platformFromRawValue(key);
    const qsizetype index = platform ? servedPlatforms().indexOf(*platform) : -1;
    return index < 0 ? 99 : int(index);
}

QStringList PlatformPill::ordered(QStringList keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return keys;
}

QString PlatformPill::name(const QString& key) {
    const std::optional<Platform> platform = platformFromRawValue(key);
    return platform ? displayName(*platform) : key;
}

}  // namespace vellomar
