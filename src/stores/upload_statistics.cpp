/*
 * Computes every upload statistic from one list of events in a single pass. compute asks the
 * calendar for the current instant and the week and month starts, then feeds each event to a
 * Tally, then reads its counts, peak hour, per-platform figures and breakdowns into the result.
 * The Tally keeps one PlatformTotals per platform, indexed by the platform's enum value, an hour
 * histogram filled through a LocalHours offset cache, and Breakdown counters over fixed value
 * lists. Every figure except the total platform uploads and the hour histogram counts only
 * platforms that neither failed nor were cancelled.
 */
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

    // Refreshes only when the instant falls outside the cached span. The double modulo keeps
    // instants before the epoch in range: a local time of -3600000 ms gives -3600000 % day =
    // -3600000, plus a day is 82800000, which is hour 23.
    int hourOf(qint64 utcMilliseconds) {
        if (utcMilliseconds < validFrom_ || utcMilliseconds >= validUntil_) {
            refresh(utcMilliseconds);
        }
        const qint64 local = utcMilliseconds + offsetMilliseconds_;
        const qint64 intoDay = ((local % millisecondsPerDay) + millisecondsPerDay) % millisecondsPerDay;
        return int(intoDay / millisecondsPerHour);
    }

private:
    // Takes the offset at this instant and first marks it valid for this one millisecond only. A
    // zone without transitions keeps it for every instant. Otherwise the span widens to run from
    // the last transition at or before the instant up to the next one after it.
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
        // The previous transition is looked up from one millisecond later so that a transition
        // falling exactly on this instant counts as the span's start.
        const QTimeZone::OffsetData previous = zone_.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = zone_.nextTransition(at);
        // A missing transition leaves that side of the span open to the limit of qint64.
        const qint64 from =
            previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 until = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        // The wider span is taken only if it really contains the instant; otherwise the
        // one-millisecond span stays.
        if (from <= utcMilliseconds && utcMilliseconds < until) {
            validFrom_ = from;
            validUntil_ = until;
        }
    }

    QTimeZone zone_;
    qint64 offsetMilliseconds_ = 0;
    // With both bounds at 0 the range is empty, so the first hourOf always refreshes.
    qint64 validFrom_ = 0;
    qint64 validUntil_ = 0;
};

// The five platform keys; a key's index is its platform's declaration order.
QStringList platformKeys() {
    // Tally indexes keys_ and the per-platform arrays by the same position, so this order must
    // match the enum values used as indices.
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
// Every per-platform array is sized from tiktok's value plus one.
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

    // A count of 3 over 4 events gives 75.0; zero events give 0 instead of a division by zero.
    double percent(int count) const { return events == 0 ? 0 : count * 100.0 / events; }
    double mean(double sum) const { return events == 0 ? 0 : sum / events; }
};

class Breakdown {
public:
    // Counts start at zero, one per listed value.
    explicit Breakdown(QStringList values) : values_(std::move(values)), counts_(values_.size(), 0) {}

    void count(const QString& value) {
        // A value not in the fixed list is dropped and counts toward no row.
        const qsizetype index = values_.indexOf(value);
        if (index >= 0) {
            ++counts_[index];
        }
    }

    // Each share is taken over the caller's base, not over the sum of the counts. With a base of 4
    // and 2 "PUBLIC" the row reads 50, and the rows need not add to 100 when some events hold
    // unlisted values.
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

// The start of this week or month as an instant; a start the calendar could not
// tell counts no event.
class Since {
public:
    // An invalid start leaves known_ false, so includes rejects every event.
    explicit Since(const QDateTime& start) : known_(start.isValid()), start_(known_ ? start.toMSecsSinceEpoch() : 0) {}
    // The date must be valid too, because an invalid date arrives with when set to 0.
    bool includes(const QDateTime& date, qint64 when) const { return known_ && date.isValid() && when >= start_; }

private:
    bool known_;
    qint64 start_;
};

// Everything one pass over the events counts and sums.
class Tally {
public:
    Tally(const QTimeZone& zone, const QDateTime& weekStart, const QDateTime& monthStart)
        : localHours_(zone), week_(weekStart), month_(monthStart) {}

    // The platform-entry total and the hour histogram take every event, including one whose
    // platforms all failed. Everything after the early return takes only events with at least one
    // succeeded platform.
    void add(const UploadEvent& event) {
        totalPlatformUploads_ += int(event.platforms.size());
        const qint64 when = event.date.isValid() ? event.date.toMSecsSinceEpoch() : 0;
        if (event.date.isValid()) {
            ++hourCounts_[localHours_.hourOf(when)];
        }

        const QStringList succeededKeys = succeededPlatforms(event);
        if (succeededKeys.isEmpty()) {
            return;
        }
        ++successfulEvents_;
        // A repeated succeeded key raises succeededCounts_ once per repeat, but the event adds to
        // that platform's totals only once. For example, "youtube" twice gives +2 and +1. Keys not
        // in keys_ are ignored by both.
        std::array<bool, platformCount> succeeded{};
        for (const QString& key : succeededKeys) {
            const qsizetype index = keys_.indexOf(key);
            if (index >= 0) {
                ++succeededCounts_[index];
                succeeded[index] = true;
            }
        }
        if (week_.includes(event.date, when)) {
            ++uploadsThisWeek_;
        }
        if (month_.includes(event.date, when)) {
            ++uploadsThisMonth_;
        }
        for (int index = 0; index < platformCount; ++index) {
            if (succeeded[index]) {
                addTo(totals[index], event);
            }
        }
        // Breakdowns take only events in which that platform succeeded, matching the bases compute
        // passes to rows.
        if (succeeded[linkedin]) {
            visibility.count(event.linkedinVisibility);
        }
        if (succeeded[youtube]) {
            tagsMode.count(event.tagsMode);
            privacy.count(event.youtubePrivacy);
        }
    }

    // The counts of events, weeks, months and platforms.
    void fillCounts(UploadStatistics& statistics) const {
        statistics.totalPlatformUploads = totalPlatformUploads_;
        statistics.successfulEvents = successfulEvents_;
        statistics.uploadsThisWeek = uploadsThisWeek_;
        statistics.uploadsThisMonth = uploadsThisMonth_;
        statistics.hasSuccessfulFacebook = totals[facebook].events > 0;
        statistics.hasSuccessfulInstagram = totals[instagram].events > 0;
        statistics.hasSuccessfulLinkedIn = totals[linkedin].events > 0;
        statistics.hasSuccessfulYouTube = totals[youtube].events > 0;
        // Platforms with no succeeded entry are left out. For instance, counts of 5, 3 and 3 sort
        // to the 5 first, then the two 3s in keys_ order.
        for (int index = 0; index < platformCount; ++index) {
            if (succeededCounts_[index] > 0) {
                statistics.platformCounts.append({keys_[index], succeededCounts_[index]});
            }
        }
        // Stable: equal counts keep platform order.
        std::stable_sort(statistics.platformCounts.begin(), statistics.platformCounts.end(),
                         [](const PlatformCount& a, const PlatformCount& b) { return a.count > b.count; });
    }

    // The hour most events fall in; a tie goes to the earliest.
    int peakHour() const {
        // Only a strictly higher count replaces the current peak, so ties keep the earlier hour.
        // An empty histogram yields 0.
        int peak = 0;
        for (int hour = 1; hour < 24; ++hour) {
            if (hourCounts_[hour] > hourCounts_[peak]) {
                peak = hour;
            }
        }
        return peak;
    }

    std::array<PlatformTotals, platformCount> totals{};
    Breakdown visibility{{QStringLiteral("PUBLIC"), QStringLiteral("CONNECTIONS"), QStringLiteral("LOGGED_IN")}};
    Breakdown tagsMode{{QStringLiteral("default_only"), QStringLiteral("mixed"), QStringLiteral("custom_only"),
                        QStringLiteral("none")}};
    Breakdown privacy{{QStringLiteral("public"), QStringLiteral("unlisted"), QStringLiteral("private")}};

private:
    // Each flag adds 1 when true and 0 when false.
    static void addTo(PlatformTotals& t, const UploadEvent& event) {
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

    // Members are built in declaration order, matching the constructor's initializer list.
    const QStringList keys_ = platformKeys();
    LocalHours localHours_;
    const Since week_;
    const Since month_;
    int totalPlatformUploads_ = 0;
    int successfulEvents_ = 0;
    int uploadsThisWeek_ = 0;
    int uploadsThisMonth_ = 0;
    std::array<int, 24> hourCounts_{};
    std::array<int, platformCount> succeededCounts_{};
};

// The per-platform averages and shares, each over that platform's own events.
void fillPlatformFigures(UploadStatistics& statistics, const std::array<PlatformTotals, platformCount>& totals) {
    // Each average and share is over that platform's own events, so a platform with no events
    // reads 0 for all of its figures.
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
}

}  // namespace

// An entry listed as failed or as cancelled is excluded. An entry with repeats is judged each time
// and kept each time.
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

// Converts to a 12-hour clock, so 23 gives "11 PM".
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

// The calendar's now hook, when set, replaces the system's current UTC time. The week and month
// starts are stored on the result alongside the counts they bounded.
UploadStatistics UploadStatistics::compute(const QList<UploadEvent>& events, const StatisticsCalendar& calendar) {
    UploadStatistics statistics;
    const QDateTime now = calendar.now ? calendar.now() : QDateTime::currentDateTimeUtc();
    statistics.weekStart = calendar.startOfWeek(now);
    statistics.monthStart = calendar.startOfMonth(now);

    Tally tally(calendar.timeZone, statistics.weekStart, statistics.monthStart);
    for (const UploadEvent& event : events) {
        tally.add(event);
    }
    tally.fillCounts(statistics);
    // An empty list leaves the hour unset. Any other list gets a label, which is "12 AM" when no
    // event had a valid date.
    if (!events.isEmpty()) {
        statistics.mostCommonUploadHour = hourLabel(tally.peakHour());
    }
    fillPlatformFigures(statistics, tally.totals);
    // Each breakdown's base is the count of events in which its platform succeeded.
    statistics.linkedinVisibilityBreakdown = tally.visibility.rows(tally.totals[linkedin].events);
    statistics.tagsModeBreakdown = tally.tagsMode.rows(tally.totals[youtube].events);
    statistics.youtubePrivacyBreakdown = tally.privacy.rows(tally.totals[youtube].events);
    return statistics;
}

}  // namespace vellomar
