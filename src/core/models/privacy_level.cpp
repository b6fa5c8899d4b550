/*
 * Maps each privacy level to its raw string and back, with allPrivacyLevels giving the fixed order
 * that the reverse lookup scans.
 */
#include "core/models/privacy_level.h"

namespace vellomar {

const QList<PrivacyLevel>& allPrivacyLevels() {
    static const QList<PrivacyLevel> all = {PrivacyLevel::isPublic, PrivacyLevel::unlisted, PrivacyLevel::isPrivate};
    return all;
}

QString rawValue(PrivacyLevel level) {
    switch (level) {
    case PrivacyLevel::isPublic:
        return QStringLiteral("public");
    case PrivacyLevel::unlisted:
        return QStringLiteral("unlisted");
    case PrivacyLevel::isPrivate:
        return QStringLiteral("private");
    }
    // Reached only by a value outside the three enumerators, which then reads as "public".
    return QStringLiteral("public");
}

// Case-sensitive, so "Public" gives nullopt.
std::optional<PrivacyLevel> privacyLevelFromRawValue(const QString& text) {
    for (const PrivacyLevel level : allPrivacyLevels()) {
        if (rawValue(level) == text) {
            return level;
        }
    }
    return std::nullopt;
}

}  // namespace vellomar
