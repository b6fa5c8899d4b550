#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vellomar {

// YouTube privacy status; the raw value is what the upload sends.
enum class PrivacyLevel { isPublic, unlisted, isPrivate };

const QList<PrivacyLevel>& allPrivacyLevels();
QString rawValue(PrivacyLevel level);
std::optional<PrivacyLevel> privacyLevelFromRawValue(const QString& text);

}  // namespace vellomar
