#include "core/models/platform.h"

namespace vellomar {
namespace {

struct PlatformRow {
    Platform platform;
    const char* raw;
    const char* shown;
};

constexpr PlatformRow platformRows[] = {
    {Platform::facebook, "facebook", "Facebook"},
    {Platform::instagram, "instagram", "Instagram"},
    {Platform::linkedin, "linkedin", "LinkedIn"},
    {Platform::youtube, "youtube", "YouTube"},
    {Platform::tiktok, "tiktok", "TikTok"},
};

const PlatformRow& rowFor(Platform platform) {
    return platformRows[static_cast<int>(platform)];
}

}  // namespace

const QList<Platform>& allPlatforms() {
    static const QList<Platform> all = {Platform::facebook, Platform::instagram, Platform::linkedin,
                                        Platform::youtube, Platform::tiktok};
    return all;
}

QString rawValue(Platform platform) {
    return QString::fromLatin1(rowFor(platform).raw);
}

std::optional<Platform> platformFromRawValue(const QString& text) {
    for (const auto& row : platformRows) {
        if (text == QLatin1String(row.raw)) {
            return row.platform;
        }
    }
    return std::nullopt;
}

QString displayName(Platform platform) {
    return QString::fromLatin1(rowFor(platform).shown);
}

}  // namespace vellomar
