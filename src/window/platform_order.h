#pragma once

#include "core/models/platform.h"

#include <QList>
#include <QString>

namespace vellomar {

// The sidebar's platform order as stored in the preferences: raw values joined by ",".
namespace PlatformOrder {

inline const QString preferenceKey = QStringLiteral("platformOrder");
inline const QString defaultText = QStringLiteral("facebook,instagram,linkedin,youtube,tiktok");

// The known platforms in stored order (exact, case-sensitive keys; anything
// else is dropped), then every platform not yet named in declaration order.
QList<Platform> parse(const QString& stored);
QString text(const QList<Platform>& order);

}  // namespace PlatformOrder

}  // namespace vellomar
