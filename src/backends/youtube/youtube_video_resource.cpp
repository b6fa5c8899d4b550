/*
 * Turns an upload's form metadata into the video resource and the list of parts that a YouTube
 * upload session is opened with. json always builds snippet and status, and adds recordingDetails
 * only for a non-empty location. parts uses the same test, so the list always names exactly the
 * parts the JSON carries. Optional fields are left out when empty rather than sent blank.
 */
#include "backends/youtube/youtube_video_resource.h"

#include <QJsonArray>

#include <utility>

namespace vellomar {

// Exact, case-sensitive match against English names: "Music" gives "10", but "music" falls through
// to the default.
QString YouTubeVideoResource::categoryId(const QString& category) {
    static const std::pair<const char*, const char*> table[] = {
        {"Entertainment", "24"},   {"Music", "10"},           {"Gaming", "20"},        {"Education", "27"},
        {"Sports", "17"},          {"People & Blogs", "22"},  {"Howto & Style", "26"}, {"Science & Technology", "28"},
        {"News & Politics", "25"}, {"Film & Animation", "1"},
    };
    for (const auto& [name, id] : table) {
        if (category == QLatin1String(name)) {
            return QString::fromLatin1(id);
        }
    }
    // Also the answer for an empty category.
    return QStringLiteral("24");
}

QByteArray YouTubeVideoResource::parts(const UploadMetadata& metadata) {
    // Must test the same condition as the recordingDetails branch in json; if the two differ, the
    // parts named and the parts sent disagree.
    return metadata.youtubeLocation.isEmpty() ? "snippet,status" : "snippet,status,recordingDetails";
}

QJsonObject YouTubeVideoResource::json(const UploadMetadata& metadata) {
    // Texts are sent untrimmed: a text of spaces counts as given.
    QJsonObject snippet{
        {QStringLiteral("title"), metadata.title},
        {QStringLiteral("description"), metadata.description},
        {QStringLiteral("tags"), QJsonArray::fromStringList(metadata.tags)},
        {QStringLiteral("categoryId"), categoryId(metadata.category)},
    };
    // An empty language is omitted rather than sent as an empty string, and the same holds for the
    // title language below.
    if (!metadata.youtubeLanguage.isEmpty()) {
        snippet.insert(QStringLiteral("defaultAudioLanguage"), metadata.youtubeLanguage);
    }
    if (!metadata.youtubeTitleLanguage.isEmpty()) {
        snippet.insert(QStringLiteral("defaultLanguage"), metadata.youtubeTitleLanguage);
    }

    // publicStatsViewable is always true and cannot be set from the form.
    QJsonObject status{
        {QStringLiteral("privacyStatus"), rawValue(metadata.privacy)},
        {QStringLiteral("selfDeclaredMadeForKids"), metadata.youtubeMadeForKids},
        {QStringLiteral("embeddable"), metadata.youtubeEmbeddable},
        {QStringLiteral("publicStatsViewable"), true},
    };
    if (!metadata.youtubeLicense.isEmpty()) {
        status.insert(QStringLiteral("license"), metadata.youtubeLicense);
    }
    // These two declarations are only ever made, never denied.
    if (metadata.youtubeContainsAI) {
        status.insert(QStringLiteral("containsSyntheticMedia"), true);
    }
    if (metadata.youtubePaidPromo) {
        status.insert(QStringLiteral("hasPaidProductPlacement"), true);
    }
    // An age restriction is sent as a content rating object, { "ytRating": "ytAgeRestricted" },
    // inside status.
    if (metadata.youtubeAgeRestricted) {
        status.insert(QStringLiteral("contentRating"),
                      QJsonObject{{QStringLiteral("ytRating"), QStringLiteral("ytAgeRestricted")}});
    }

    QJsonObject resource{{QStringLiteral("snippet"), snippet}, {QStringLiteral("status"), status}};
    if (!metadata.youtubeLocation.isEmpty()) {
        resource.insert(QStringLiteral("recordingDetails"),
                        QJsonObject{{QStringLiteral("locationDescription"), metadata.youtubeLocation}});
    }
    return resource;
}

}  // namespace vellomar
