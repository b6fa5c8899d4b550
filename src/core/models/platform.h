#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vellomar {

// Declaration order is the order of all cases everywhere.
enum class Platform { facebook, instagram, linkedin, youtube, tiktok };

const QList<Platform>& allPlatforms();
QString rawValue(Platform platform);
std::optional<Platform> platformFromRawValue(const QString& text);
// The name notifications, cards, menus and statistics print.
QString displayName(Platform platform);
// The short code badges, chips and pills print ("FB", "IG", "in", "YT", "TT").
QString shortCode(Platform platform);
// The name of the symbol menus and settings tabs draw for the platform.
QString symbolName(Platform platform);
// Whether the platform has a service of its own; TikTok has none.
bool hasService(Platform platform);
// The platforms that have a service, in declaration order.
const QList<Platform>& servedPlatforms();

}  // namespace vellomar
