/*
 * Converts the sidebar order between its stored comma-joined text and a list of platforms. parse
 * keeps each known key in stored order, then appends every missing platform, so the list is always
 * complete and has no repeats. text writes the raw values back joined by commas.
 */
#include "window/platform_order.h"

#include <QStringList>

namespace vellomar::PlatformOrder {

QList<Platform> parse(const QString& stored) {
    QList<Platform> order;
    for (const QString& piece : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<Platform> platform = platformFromRawValue(piece);
        // Unknown pieces are dropped, and a repeated key keeps only its first place, so
        // "youtube,facebook,youtube" starts with YouTube then Facebook.
        if (platform && !order.contains(*platform)) {
            order.append(*platform);
        }
    }
    for (const Platform platform : allPlatforms()) {
        if (!order.contains(platform)) {
            order.append(platform);
        }
    }
    return order;
}

QString text(const QList<Platform>& order) {
    QStringList keys;
    for (const Platform platform : order) {
        keys.append(rawValue(platform));
    }
    return keys.join(QLatin1Char(','));
}

}  // namespace vellomar::PlatformOrder
