/*
 * Plain value type for one upload's text, choices and platform flags. Every bool starts false,
 * privacy starts public, and the other fields start empty.
 */
#pragma once

#include "core/models/privacy_level.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vellomar {

// Everything one upload batch needs besides the video file and the Facebook feed choice.
struct UploadMetadata {
    QString title;
    // An empty optional means no cover was given.
    std::optional<QUrl> coverURL;
    QString caption;
    bool shareToFeed = false;
    QString description;
    QStringList tags;
    QString category;
    PrivacyLevel privacy = PrivacyLevel::isPublic;
    QString youtubeLanguage;
    QString youtubeTitleLanguage;
    QString youtubeLicense;
    bool youtubeEmbeddable = false;
    bool youtubeMadeForKids = false;
    bool youtubeAgeRestricted = false;
    bool youtubePaidPromo = false;
    bool youtubeContainsAI = false;
    QString youtubeLocation;
    QString youtubePlaylistId;
    QString linkedinVisibility;
    bool linkedinDisableResharing = false;
};

}  // namespace vellomar
