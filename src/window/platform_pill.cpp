#include "window/platform_pill.h"

#include "core/models/platform.h"
#include "window/window_palette.h"

#include <algorithm>

namespace vellomar {

PlatformPill PlatformPill::forKey(const QString& key) {
    if (key == QLatin1String("facebook")) return {QStringLiteral("FB"), window_palette::facebook};
    if (key == QLatin1String("instagram")) return {QStringLiteral("IG"), window_palette::instagram};
    if (key == QLatin1String("linkedin")) return {QStringLiteral("in"), window_palette::linkedin};
    if (key == QLatin1String("youtube")) return {QStringLiteral("YT"), window_palette::youtube};
    return {key.left(2).toUpper(), window_palette::deepBlue};
}

int PlatformPill::rank(const QString& key) {
    static const QStringList known{QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("linkedin"),
                                   QStringLiteral("youtube")};
    const qsizetype index = known.indexOf(key);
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
