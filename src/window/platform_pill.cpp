#include "window/platform_pill.h"

#include "core/models/platform.h"

#include <algorithm>

namespace vellomar {

PlatformPill PlatformPill::forKey(const QString& key) {
    if (key == QLatin1String("facebook")) return {QStringLiteral("FB"), QStringLiteral("#1877F2")};
    if (key == QLatin1String("instagram")) return {QStringLiteral("IG"), QStringLiteral("#E1306C")};
    if (key == QLatin1String("linkedin")) return {QStringLiteral("in"), QStringLiteral("#0A66C2")};
    if (key == QLatin1String("youtube")) return {QStringLiteral("YT"), QStringLiteral("#FF0000")};
    return {key.left(2).toUpper(), QStringLiteral("#1a7a98")};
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
