/*
 * Keeps every per-platform fact in one constant table indexed by the enum value, and answers each
 * lookup from that table. A compile-time check holds the table in enum declaration order with one
 * row per platform, so a lookup is a plain array index. The two platform lists are built from the
 * table once, on first call, and shared after that.
 */
#include "core/models/platform.h"

namespace vellomar {
namespace {

// Every fact about a platform that more than one place reads.
struct PlatformRow {
    // Must equal the row's index in the table, since rowFor indexes by this value.
    Platform platform;
    const char* raw;
    const char* shown;
    const char* code;
    const char* symbol;
    bool served;
};

constexpr PlatformRow platformRows[] = {
    {Platform::facebook, "facebook", "Facebook", "FB", "person.2.fill", true},
    {Platform::instagram, "instagram", "Instagram", "IG", "camera.filters", true},
    {Platform::linkedin, "linkedin", "LinkedIn", "in", "briefcase.fill", true},
    {Platform::youtube, "youtube", "YouTube", "YT", "play.rectangle.fill", true},
    {Platform::tiktok, "tiktok", "TikTok", "TT", "music.note", false},
};

// Evaluated at compile time: each row's platform must equal its position, and the count must reach
// tiktok + 1. Swapping two rows, or dropping the tiktok row (count stops at 4, not 5), fails the
// build.
constexpr bool rowsFollowDeclarationOrder() {
    int index = 0;
    for (const auto& row : platformRows) {
        if (static_cast<int>(row.platform) != index++) return false;
    }
    return index == static_cast<int>(Platform::tiktok) + 1;
}
static_assert(rowsFollowDeclarationOrder(), "one row per platform, in declaration order");

// Unchecked index, made sound by the static_assert above. For example, Platform::linkedin is 2, so
// the lookup reads the third row.
const PlatformRow& rowFor(Platform platform) { return platformRows[static_cast<int>(platform)]; }

}  // namespace

const QList<Platform>& allPlatforms() {
    static const QList<Platform> all = [] {
        QList<Platform> platforms;
        for (const auto& row : platformRows) platforms.append(row.platform);
        return platforms;
    }();
    return all;
}

QString rawValue(Platform platform) { return QString::fromLatin1(rowFor(platform).raw); }

// A linear, case-sensitive exact match on the raw string, so "LinkedIn" or an unknown string
// yields nullopt.
std::optional<Platform> platformFromRawValue(const QString& text) {
    for (const auto& row : platformRows) {
        if (text == QLatin1String(row.raw)) {
            return row.platform;
        }
    }
    return std::nullopt;
}

QString displayName(Platform platform) { return QString::fromLatin1(rowFor(platform).shown); }

QString shortCode(Platform platform) { return QString::fromLatin1(rowFor(platform).code); }

QString symbolName(Platform platform) { return QString::fromLatin1(rowFor(platform).symbol); }

bool hasService(Platform platform) { return rowFor(platform).served; }

// Built once from the table order, so tiktok, with served false, is never in this list.
const QList<Platform>& servedPlatforms() {
    static const QList<Platform> served = [] {
        QList<Platform> platforms;
        for (const auto& row : platformRows) {
            if (row.served) platforms.append(row.platform);
        }
        return platforms;
    }();
    return served;
}

}  // namespace vellomar
