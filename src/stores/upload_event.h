#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellomar {

// One finished upload batch. A platform of `platforms` in neither failed nor
// cancelled list succeeded. Field names are the column names of
// "upload_events" and the keys of the event's JSON form.
struct UploadEvent {
    std::optional<qint64> id;  // assigned by the database on insert
    QDateTime date;
    QStringList platforms;
    bool hasCoverPhoto = false;
    bool hasYouTubeDescription = false;
    qint64 tagCount = 0;
    QString tagsMode = QStringLiteral("none");  // "none", "custom_only", "mixed" or "default_only"
    bool instagramSharedToFeed = false;
    bool hasCaption = false;
    QString videoTitle;
    std::optional<QString> youtubeURL;
    std::optional<QString> instagramURL;
    std::optional<QString> facebookURL;  // stored form; the link repair may rewrite it
    std::optional<QString> linkedinURL;
    QStringList failedPlatforms;
    QStringList cancelledPlatforms;
    bool facebookPostedToFeed = true;
    QString linkedinVisibility = QStringLiteral("PUBLIC");
    bool linkedinDisableResharing = false;
    QString youtubePrivacy = QStringLiteral("public");
    qint64 titleLength = 0;
    qint64 captionLength = 0;
    qint64 descriptionLength = 0;
    // Failure texts as the backends gave them; they were redacted where they were built.
    std::optional<QString> instagramError;
    std::optional<QString> youtubeError;
    std::optional<QString> facebookError;
    std::optional<QString> linkedinError;
    bool tiktokAllowComment = true;
    bool tiktokAllowDuet = true;
    bool tiktokAllowStitch = true;

    bool operator==(const UploadEvent&) const = default;

    // The JSON form an earlier version kept in the preferences: "date" in seconds
    // since 2001-01-01 00:00:00 UTC, lists as arrays. Every non-optional key is
    // required; a missing one or a value of the wrong kind fails the whole decoding.
    static std::optional<UploadEvent> fromJson(const QJsonObject& object);
    // Absent optionals are left out.
    QJsonObject toJson() const;

    // A JSON array of events; none when it or any element does not decode.
    static std::optional<QList<UploadEvent>> listFromJson(const QByteArray& json);
};

}  // namespace vellomar
