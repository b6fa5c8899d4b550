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

}  // namespace vellomar
