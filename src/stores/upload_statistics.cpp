#include "stores/upload_statistics.h"

#include "core/models/platform.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vellomar {
namespace {

constexpr qint64 millisecondsPerHour = 3600 * 1000;
constexpr qint64 millisecondsPerDay = 24 * millisecondsPerHour;

// Local hours of many instants without one time-zone conversion each: the UTC
// offset is kept for the span between two transitions of the zone.
class LocalHours {
public:
    explicit LocalHours(const QTimeZone& zone) : zone_(zone) {}

    int hourOf(qint64 utcMilliseconds) {
        if (utcMilliseconds < validFrom_ || utcMilliseconds >= validUntil_) {
            refresh(utcMilliseconds);
        }
        const qint64 local = utcMilliseconds + offsetMilliseconds_;
        const qint64 intoDay = ((local % millisecondsPerDay) + millisecondsPerDay) % millisecondsPerDay;
        return int(intoDay / millisecondsPerHour);
    }

private:
    void refresh(qint64 utcMilliseconds) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMilliseconds, Qt::UTC);
        offsetMilliseconds_ = qint64(zone_.offsetFromUtc(at)) * 1000;
        validFrom_ = utcMilliseconds;
        validUntil_ = utcMilliseconds + 1;
        if (!zone_.hasTransitions()) {
            validFrom_ = std::numeric_limits<qint64>::min();
            validUntil_ = std::numeric_limits<qint64>::max();
            return;
        }
        const QTimeZone::OffsetData previous = zone_.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = zone_.nextTransition(at);
        const qint64 from = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 until = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        if (from <= utcMilliseconds && utcMilliseconds < until) {
            validFrom_ = from;
            validUntil_ = until;
        }
    }

    QTimeZone zone_;
    qint64 offsetMilliseconds_ = 0;
    qint64 validFrom_ = 0;
    qint64 validUntil_ = 0;
};

// The five platform keys; a key's index is its platform's declaration order.
QStringList platformKeys() {
    QStringList keys;
    for (const Platform platform : allPlatforms()) {
        keys.append(rawValue(platform));
    }
    return keys;
}

constexpr int facebook = int(Platform::facebook);
constexpr int instagram = int(Platform::instagram);
constexpr int linkedin = int(Platform::linkedin);
constexpr int youtube = int(Platform::youtube);
constexpr int platformCount = int(Platform::tiktok) + 1;

// Sums over the P events of one platform. Sums are kept in floating point:
// exact for any realistic history, and never overflowing.
struct PlatformTotals {
    int events = 0;
    double titleLength = 0;
    double captionLength = 0;
    double descriptionLength = 0;
    double tagCount = 0;
    int withCaption = 0;
    int withCoverPhoto = 0;
    int withYouTubeDescription = 0;
    int instagramFeed = 0;
    int facebookFeed = 0;
    int disableResharing = 0;

    double percent(int count) const { return events == 0 ? 0 : count * 100.0 / events; }
    double mean(double sum) const { return events == 0 ? 0 : sum / events; }
};

class Breakdown {
public:
    explicit Breakdown(QStringList values) : values_(std::move(values)), counts_(values_.size(), 0) {}

    void count(const QString& value) {
        const qsizetype index = values_.indexOf(value);
        if (index >= 0) {
            ++counts_[index];
        }
    }

    QList<BreakdownRow> rows(int base) const {
        QList<BreakdownRow> rows;
        for (qsizetype i = 0; i < values_.size(); ++i) {
            rows.append({values_[i], counts_[i], base == 0 ? 0 : counts_[i] * 100.0 / base});
        }
        return rows;
    }

private:
    QStringList values_;
    QList<int> counts_;
};

}  // namespace

QStringList succeededPlatforms(const UploadEvent& event) {
    QStringList succeeded;
    for (const QString& platform : event.platforms) {
        if (!event.failedPlatforms.contains(platform) && !event.cancelledPlatforms.contains(platform)) {
            succeeded.append(platform);
        }
    }
    return succeeded;
}

QList<UploadEvent> successfulEvents(const QList<UploadEvent>& events) {
    QList<UploadEvent> successful;
    for (const UploadEvent& event : events) {
        if (!succeededPlatforms(event).isEmpty()) {
            successful.append(event);
        }
    }
    return successful;
}

QString hourLabel(int hour) {
    if (hour == 0) {
        return QStringLiteral("12 AM");
    }
    if (hour < 12) {
        return QString::number(hour) + QStringLiteral(" AM");
    }
    if (hour == 12) {
        return QStringLiteral("12 PM");
    }
    return QString::number(hour - 12) + QStringLiteral(" PM");
}

UploadStatistics UploadStatistics::compute(const QList<UploadEvent>& events, const StatisticsCalendar& calendar) {
    UploadStatistics statistics;
    const QDateTime now = calendar.now ? calendar.now() : QDateTime::currentDateTimeUtc();
    statistics.weekStart = calendar.startOfWeek(now);
    statistics.monthStart = calendar.startOfMonth(now);
    const bool weekKnown = statistics.weekStart.isValid();
    const bool monthKnown = statistics.monthStart.isValid();
    const qint64 weekStart = weekKnown ? statistics.weekStart.toMSecsSinceEpoch() : 0;
    const qint64 monthStart = monthKnown ? statistics.monthStart.toMSecsSinceEpoch() : 0;

    const QStringList keys = platformKeys();
    LocalHours localHours(calendar.timeZone);
    std::array<int, 24> hourCounts{};
    std::array<int, platformCount> succeededCounts{};
    std::array<PlatformTotals, platformCount> totals{};
    Breakdown visibility({QStringLiteral("PUBLIC"), QStringLiteral("CONNECTIONS"), QStringLiteral("LOGGED_IN")});
    Breakdown tagsMode({QStringLiteral("default_only"), QStringLiteral("mixed"), QStringLiteral("custom_only"), QStringLiteral("none")});
    Breakdown privacy({QStringLiteral("public"), QStringLiteral("unlisted"), QStringLiteral("private")});

    for (const UploadEvent& event : events) {
        statistics.totalPlatformUploads += int(event.platforms.size());
        const qint64 when = event.date.isValid() ? event.date.toMSecsSinceEpoch() : 0;
        if (event.date.isValid()) {
            ++hourCounts[localHours.hourOf(when)];
        }

        const QStringList succeededKeys = succeededPlatforms(event);
        if (succeededKeys.isEmpty()) {
            continue;
        }
        ++statistics.successfulEvents;
        std::array<bool, platformCount> succeeded{};
        for (const QString& key : succeededKeys) {
            const qsizetype index = keys.indexOf(key);
            if (index >= 0) {
                ++succeededCounts[index];
                succeeded[index] = true;
            }
        }
        if (weekKnown && event.date.isValid() && when >= weekStart) {
            ++statistics.uploadsThisWeek;
        }
        if (monthKnown && event.date.isValid() && when >= monthStart) {
            ++statistics.uploadsThisMonth;
        }
        for (int index = 0; index < platformCount; ++index) {
            if (!succeeded[index]) {
                continue;
            }
            PlatformTotals& t = totals[index];
            ++t.events;
            t.titleLength += double(event.titleLength);
            t.captionLength += double(event.captionLength);
            t.descriptionLength += double(event.descriptionLength);
            t.tagCount += double(event.tagCount);
            t.withCaption += event.hasCaption;
            t.withCoverPhoto += event.hasCoverPhoto;
            t.withYouTubeDescription += event.hasYouTubeDescription;
            t.instagramFeed += event.instagramSharedToFeed;
            t.facebookFeed += event.facebookPostedToFeed;
            t.disableResharing += event.linkedinDisableResharing;
        }
        if (succeeded[linkedin]) {
            visibility.count(event.linkedinVisibility);
        }
        if (succeeded[youtube]) {
            tagsMode.count(event.tagsMode);
            privacy.count(event.youtubePrivacy);
        }
    }

    statistics.hasSuccessfulFacebook = totals[facebook].events > 0;
    statistics.hasSuccessfulInstagram = totals[instagram].events > 0;
    statistics.hasSuccessfulLinkedIn = totals[linkedin].events > 0;
    statistics.hasSuccessfulYouTube = totals[youtube].events > 0;

    if (!events.isEmpty()) {
        int peak = 0;
        for (int hour = 1; hour < 24; ++hour) {
            if (hourCounts[hour] > hourCounts[peak]) {
                peak = hour;
            }
        }
        statistics.mostCommonUploadHour = hourLabel(peak);
    }

    for (int index = 0; index < platformCount; ++index) {
        if (succeededCounts[index] > 0) {
            statistics.platformCounts.append({keys[index], succeededCounts[index]});
        }
    }
    // Stable: equal counts keep platform order.
    std::stable_sort(statistics.platformCounts.begin(), statistics.platformCounts.end(),
                     [](const PlatformCount& a, const PlatformCount& b) { return a.count > b.count; });

    const PlatformTotals& fb = totals[facebook];
    statistics.facebookAvgTitleLength = fb.mean(fb.titleLength);
    statistics.facebookCaptionUsedPercent = fb.percent(fb.withCaption);
    statistics.facebookAvgCaptionLength = fb.mean(fb.captionLength);
    statistics.facebookCoverPhotoPercent = fb.percent(fb.withCoverPhoto);
    statistics.facebookFeedPercent = fb.percent(fb.facebookFeed);

    const PlatformTotals& ig = totals[instagram];
    statistics.captionUsedPercent = ig.percent(ig.withCaption);
    statistics.instagramAvgCaptionLength = ig.mean(ig.captionLength);
    statistics.instagramCoverPhotoPercent = ig.percent(ig.withCoverPhoto);
    statistics.instagramFeedPercent = ig.percent(ig.instagramFeed);

    const PlatformTotals& li = totals[linkedin];
    statistics.linkedinCaptionUsedPercent = li.percent(li.withCaption);
    statistics.linkedinAvgCaptionLength = li.mean(li.captionLength);
    statistics.linkedinCoverPhotoPercent = li.percent(li.withCoverPhoto);
    statistics.linkedinDisableResharingPercent = li.percent(li.disableResharing);

    const PlatformTotals& yt = totals[youtube];
    statistics.youtubeAvgTitleLength = yt.mean(yt.titleLength);
    statistics.youtubeDescUsedPercent = yt.percent(yt.withYouTubeDescription);
    statistics.averageDescriptionLength = yt.mean(yt.descriptionLength);
    statistics.averageTagCount = yt.mean(yt.tagCount);

    statistics.linkedinVisibilityBreakdown = visibility.rows(li.events);
    statistics.tagsModeBreakdown = tagsMode.rows(yt.events);
    statistics.youtubePrivacyBreakdown = privacy.rows(yt.events);
    return statistics;
}

}  // namespace vellomar
