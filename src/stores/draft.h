#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellomar {

// One saved setup of the upload form. Field names are also the column names of
// the "drafts" table; the defaults are the ones the table gives older rows.
struct Draft {
    std::optional<qint64> id;  // absent until first stored
    QDateTime date;            // the latest save
    QStringList platforms;     // platform raw values
    QString title;
    QString caption;
    QString description;
    QString tags;  // as typed: comma-separated
    std::optional<QString> videoFileName;
    std::optional<QByteArray> videoBookmark;
    std::optional<QString> coverFileName;
    std::optional<QByteArray> coverBookmark;
    bool shareToFeed = true;
    QString category = QStringLiteral("Entertainment");
    QString youtubePrivacy = QStringLiteral("public");
    QString youtubeLanguage = QStringLiteral("hr");
    QString youtubeTitleLanguage = QStringLiteral("hr");
    QString youtubeLicense;  // empty for the standard licence, "creativeCommon"
    bool youtubeEmbeddable = true;
    bool youtubeMadeForKids = false;
    bool youtubeAgeRestricted = false;
    bool youtubePaidPromo = false;
    bool youtubeContainsAI = false;
    QString youtubeLocation;
    QString youtubePlaylistId;
    bool facebookPostToFeed = true;
    QString linkedinVisibility = QStringLiteral("PUBLIC");
    bool linkedinDisableResharing = false;

    bool operator==(const Draft&) const = default;
};

}  // namespace vellomar
