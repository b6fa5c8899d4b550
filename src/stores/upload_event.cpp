/*
 * Converts UploadEvent to and from the JSON form kept in the preferences. A JsonReader wraps one
 * object and has a read overload per field type; each overload either sets its field or clears a
 * shared ok_ flag, so fromJson reads every key and checks the flag once at the end. toJson writes
 * the same keys, leaving out absent optionals and giving the date as seconds since the reference
 * date, which is the form fromJson reads back. listFromJson decodes an array and fails as a whole
 * when any element fails.
 */
#include "stores/upload_event.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <cmath>

namespace vellomar {
namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the JSON form's reference date.
constexpr qint64 referenceEpochSeconds = 978307200;
// Beyond this the seconds could not become milliseconds; no real event is that far off.
constexpr double maximumReferenceSeconds = 1e13;

// Reading goes on after a failure; a field whose value is wrong keeps its previous value, and only
// ok() reports that anything failed.
class JsonReader {
public:
    // Holds a reference, so the object must outlive the reader; fromJson keeps both on its own
    // stack.
    explicit JsonReader(const QJsonObject& object) : object_(object) {}

    bool ok() const { return ok_; }

    void read(const char* key, bool& field) {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Only a JSON boolean counts: 0, 1 or the string "true" set ok_ to false.
        if (value.isBool()) {
            field = value.toBool();
        } else {
            ok_ = false;
        }
    }
    void read(const char* key, qint64& field) {
        const std::optional<qint64> number = integer(object_.value(QLatin1String(key)));
        if (number) {
            field = *number;
        } else {
            ok_ = false;
        }
    }
    void read(const char* key, QString& field) {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Numbers, null and a missing key all fail; an empty string is accepted.
        if (value.isString()) {
            field = value.toString();
        } else {
            ok_ = false;
        }
    }
    void read(const char* key, QStringList& field) {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (!value.isArray()) {
            ok_ = false;
            return;
        }
        // Cleared first so decoded items never mix with the default or earlier items; a non-string
        // element leaves the list holding only the items before it.
        field.clear();
        for (const QJsonValue& item : value.toArray()) {
            if (!item.isString()) {
                ok_ = false;
                return;
            }
            field.append(item.toString());
        }
    }
    void read(const char* key, QDateTime& field) {
        const QJsonValue value = object_.value(QLatin1String(key));
        const double seconds = value.toDouble();
        // A missing key gives an undefined value, which is not a double, so the date is always
        // required.
        if (!value.isDouble() || !std::isfinite(seconds) || std::fabs(seconds) > maximumReferenceSeconds) {
            ok_ = false;
            return;
        }
        // For 1.5 seconds: llround(1500.0) is 1500, plus 978307200000 gives 978307201500 ms since
        // the Unix epoch. Negative seconds give dates before the reference date.
        const qint64 milliseconds = std::llround(seconds * 1000.0) + referenceEpochSeconds * 1000;
        field = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    }
    // Optional keys may be missing or null.
    void read(const char* key, std::optional<QString>& field) {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Missing and null both mean none, so an event whose absent optionals toJson left out
        // decodes to the same event.
        if (value.isUndefined() || value.isNull()) {
            field.reset();
        } else if (value.isString()) {
            field = value.toString();
        } else {
            ok_ = false;
        }
    }
    void read(const char* key, std::optional<qint64>& field) {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) {
            field.reset();
        } else {
            // A present value that is not a whole number leaves the field empty and fails the
            // whole object.
            field = integer(value);
            ok_ = ok_ && field.has_value();
        }
    }

private:
    static std::optional<qint64> integer(const QJsonValue& value) {
        // Strings are refused even when they hold digits; for example "3" fails while 3.0 gives 3.
        if (!value.isDouble()) {
            return std::nullopt;
        }
        const double number = value.toDouble();
        // Whole numbers only, and only those a 64-bit integer holds.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 9.2e18) {
            return std::nullopt;
        }
        return qint64(number);
    }

    const QJsonObject& object_;
    bool ok_ = true;
};

QJsonArray stringArray(const QStringList& list) { return QJsonArray::fromStringList(list); }

}  // namespace

std::optional<UploadEvent> UploadEvent::fromJson(const QJsonObject& object) {
    // Starts from the struct's defaults; every read below either replaces a field or marks the
    // object as undecodable.
    UploadEvent e;
    JsonReader r(object);
    r.read("id", e.id);
    r.read("date", e.date);
    r.read("platforms", e.platforms);
    r.read("hasCoverPhoto", e.hasCoverPhoto);
    r.read("hasYouTubeDescription", e.hasYouTubeDescription);
    r.read("tagCount", e.tagCount);
    r.read("tagsMode", e.tagsMode);
    r.read("instagramSharedToFeed", e.instagramSharedToFeed);
    r.read("hasCaption", e.hasCaption);
    r.read("videoTitle", e.videoTitle);
    r.read("youtubeURL", e.youtubeURL);
    r.read("instagramURL", e.instagramURL);
    r.read("facebookURL", e.facebookURL);
    r.read("linkedinURL", e.linkedinURL);
    r.read("failedPlatforms", e.failedPlatforms);
    r.read("cancelledPlatforms", e.cancelledPlatforms);
    r.read("facebookPostedToFeed", e.facebookPostedToFeed);
    r.read("linkedinVisibility", e.linkedinVisibility);
    r.read("linkedinDisableResharing", e.linkedinDisableResharing);
    r.read("youtubePrivacy", e.youtubePrivacy);
    r.read("titleLength", e.titleLength);
    r.read("captionLength", e.captionLength);
    r.read("descriptionLength", e.descriptionLength);
    r.read("instagramError", e.instagramError);
    r.read("youtubeError", e.youtubeError);
    r.read("facebookError", e.facebookError);
    r.read("linkedinError", e.linkedinError);
    r.read("tiktokAllowComment", e.tiktokAllowComment);
    r.read("tiktokAllowDuet", e.tiktokAllowDuet);
    r.read("tiktokAllowStitch", e.tiktokAllowStitch);
    // One bad or missing required key anywhere fails the whole event, not just that field.
    if (!r.ok()) {
        return std::nullopt;
    }
    return e;
}

QJsonObject UploadEvent::toJson() const {
    QJsonObject object;
    // Only engaged optionals are inserted, so an absent value becomes a missing key rather than a
    // JSON null.
    const auto putOptional = [&object](const char* key, const auto& value) {
        if (value) {
            object.insert(QLatin1String(key), *value);
        }
    };
    putOptional("id", id);
    // A date 1500 ms after 2001-01-01 00:00:00 UTC gives (978307201500 - 978307200000) / 1000 =
    // 1.5, which fromJson turns back into the same millisecond.
    object.insert(QStringLiteral("date"), double(date.toMSecsSinceEpoch() - referenceEpochSeconds * 1000) / 1000.0);
    object.insert(QStringLiteral("platforms"), stringArray(platforms));
    object.insert(QStringLiteral("hasCoverPhoto"), hasCoverPhoto);
    object.insert(QStringLiteral("hasYouTubeDescription"), hasYouTubeDescription);
    object.insert(QStringLiteral("tagCount"), tagCount);
    object.insert(QStringLiteral("tagsMode"), tagsMode);
    object.insert(QStringLiteral("instagramSharedToFeed"), instagramSharedToFeed);
    object.insert(QStringLiteral("hasCaption"), hasCaption);
    object.insert(QStringLiteral("videoTitle"), videoTitle);
    putOptional("youtubeURL", youtubeURL);
    putOptional("instagramURL", instagramURL);
    putOptional("facebookURL", facebookURL);
    putOptional("linkedinURL", linkedinURL);
    object.insert(QStringLiteral("failedPlatforms"), stringArray(failedPlatforms));
    object.insert(QStringLiteral("cancelledPlatforms"), stringArray(cancelledPlatforms));
    object.insert(QStringLiteral("facebookPostedToFeed"), facebookPostedToFeed);
    object.insert(QStringLiteral("linkedinVisibility"), linkedinVisibility);
    object.insert(QStringLiteral("linkedinDisableResharing"), linkedinDisableResharing);
    object.insert(QStringLiteral("youtubePrivacy"), youtubePrivacy);
    object.insert(QStringLiteral("titleLength"), titleLength);
    object.insert(QStringLiteral("captionLength"), captionLength);
    object.insert(QStringLiteral("descriptionLength"), descriptionLength);
    putOptional("instagramError", instagramError);
    putOptional("youtubeError", youtubeError);
    putOptional("facebookError", facebookError);
    putOptional("linkedinError", linkedinError);
    object.insert(QStringLiteral("tiktokAllowComment"), tiktokAllowComment);
    object.insert(QStringLiteral("tiktokAllowDuet"), tiktokAllowDuet);
    object.insert(QStringLiteral("tiktokAllowStitch"), tiktokAllowStitch);
    return object;
}

std::optional<QList<UploadEvent>> UploadEvent::listFromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error or any top-level value other than an array gives none.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    QList<UploadEvent> events;
    const QJsonArray array = document.array();
    events.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isObject()) {
            // A single element that is not an object, or that does not decode, discards the whole
            // list, so a caller never gets a partial history.
            return std::nullopt;
        }
        std::optional<UploadEvent> event = fromJson(item.toObject());
        if (!event) {
            return std::nullopt;
        }
        events.append(std::move(*event));
    }
    return events;
}

}  // namespace vellomar
