/*
 * Checks UploadStatistics::compute on hand-built histories under a calendar pinned to Zagreb with
 * a fixed now, so week, month and hour results do not depend on when the tests run. Each test
 * builds events with at, marks platforms failed or cancelled or sets per-platform fields, computes
 * once and compares fields of the result.
 */
#include "store_test_support.h"

#include "stores/upload_statistics.h"

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

// Zagreb: UTC+1 in winter, UTC+2 in summer. "Now" is Wednesday 2024-05-15 10:00 local.
StatisticsCalendar zagreb(Qt::DayOfWeek firstDay = Qt::Monday) {
    // 08:00 UTC in mid-May is 10:00 local on summer time; firstDay decides where this week begins,
    // so the same instant can fall inside or outside it.
    return {[] { return utc(QStringLiteral("2024-05-15T08:00:00")); }, QTimeZone("Europe/Zagreb"), firstDay};
}

UploadEvent at(const QString& utcText, const QStringList& platforms) { return event(platforms, utc(utcText)); }

}  // namespace

// Even with no events, each breakdown lists its fixed rows with zero count and zero percent.
TEST(UploadStatistics, EmptyHistory) {
    const UploadStatistics s = UploadStatistics::compute({}, zagreb());
    EXPECT_EQ(s.totalPlatformUploads, 0);
    EXPECT_FALSE(s.hasSuccessfulFacebook || s.hasSuccessfulInstagram || s.hasSuccessfulLinkedIn ||
                 s.hasSuccessfulYouTube);
    EXPECT_EQ(s.uploadsThisWeek, 0);
    EXPECT_EQ(s.uploadsThisMonth, 0);
    EXPECT_EQ(s.mostCommonUploadHour, std::nullopt);
    EXPECT_TRUE(s.platformCounts.isEmpty());
    EXPECT_EQ(s.facebookFeedPercent, 0);
    EXPECT_EQ(s.averageTagCount, 0);
    EXPECT_EQ(s.tagsModeBreakdown,
              (QList<BreakdownRow>{{"default_only", 0, 0}, {"mixed", 0, 0}, {"custom_only", 0, 0}, {"none", 0, 0}}));
    EXPECT_EQ(s.linkedinVisibilityBreakdown.size(), 3);
    EXPECT_EQ(s.youtubePrivacyBreakdown.size(), 3);
}

// Success is per platform, so only facebook counts as succeeded. Totals and hours still take every
// batch: 2 + 1 = 3 platform uploads, and 10:00 and 10:30 UTC are 12:00 and 12:30 local.
TEST(UploadStatistics, SuccessIsPerPlatformAndEveryBatchCountsInTotalsAndHours) {
    UploadEvent mixed = at("2024-05-14T10:00:00", {"facebook", "youtube"});
    mixed.failedPlatforms = QStringList{"youtube"};
    UploadEvent cancelled = at("2024-05-14T10:30:00", {"instagram"});
    cancelled.cancelledPlatforms = QStringList{"instagram"};

    const UploadStatistics s = UploadStatistics::compute({mixed, cancelled}, zagreb());
    EXPECT_EQ(succeededPlatforms(mixed), QStringList{"facebook"});
    EXPECT_EQ(successfulEvents({mixed, cancelled}).size(), 1);
    EXPECT_EQ(s.successfulEvents, 1);
    EXPECT_EQ(s.totalPlatformUploads, 3);
    EXPECT_TRUE(s.hasSuccessfulFacebook);
    EXPECT_FALSE(s.hasSuccessfulYouTube);
    EXPECT_FALSE(s.hasSuccessfulInstagram);
    EXPECT_EQ(s.mostCommonUploadHour, QStringLiteral("12 PM"));  // both at noon local, summer time
    EXPECT_EQ(s.platformCounts, (QList<PlatformCount>{{"facebook", 1}}));
}

TEST(UploadStatistics, HoursAreLocalLabelledAndTiesGoToTheEarliest) {
    EXPECT_EQ(hourLabel(0), QStringLiteral("12 AM"));
    EXPECT_EQ(hourLabel(9), QStringLiteral("9 AM"));
    EXPECT_EQ(hourLabel(12), QStringLiteral("12 PM"));
    EXPECT_EQ(hourLabel(13), QStringLiteral("1 PM"));
    EXPECT_EQ(hourLabel(23), QStringLiteral("11 PM"));

    struct Case {
        const char* name;
        QStringList utcTimes;
        QString expected;
    };
    // Tie: both 12:00 UTC January events are 13:00 local and both 08:00 are 09:00, so 9 AM wins
    // though a 13:00 event comes first. Midnight: 23:10 UTC on 31 December is 00:10 local on 1
    // January.
    const Case cases[] = {
        // 00:15, 12:40, 13:05 and 13:30 local, summer and winter offsets mixed.
        {"peak", {"2024-06-30T22:15:00", "2024-07-01T10:40:00", "2024-01-10T12:05:00", "2024-07-01T11:30:00"}, "1 PM"},
        {"tie", {"2024-01-10T12:00:00", "2024-01-10T08:00:00", "2024-01-11T12:00:00", "2024-01-11T08:00:00"}, "9 AM"},
        {"midnight", {"2023-12-31T23:10:00"}, "12 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<UploadEvent> events;
        for (const QString& time : c.utcTimes) {
            events.append(at(time, {"youtube"}));
        }
        EXPECT_EQ(UploadStatistics::compute(events, zagreb()).mostCommonUploadHour, c.expected);
    }
}

// Monday start: the week opens at 12 May 22:00 UTC and takes only the first event; the failed
// event lies inside both windows but is not counted. The month opens at 30 April 22:00 UTC and
// takes four. A Sunday start takes three, since 21:59:59.999 UTC on 12 May is still Sunday
// locally.
TEST(UploadStatistics, WeekAndMonthStartAtTheirFirstLocalInstant) {
    // Monday 2024-05-13 00:00 local is 2024-05-12 22:00 UTC; Sunday 2024-05-12 00:00 local is 2024-05-11 22:00 UTC.
    const QList<UploadEvent> events{
        at("2024-05-12T22:00:00.000", {"youtube"}), at("2024-05-12T21:59:59.999", {"youtube"}),
        at("2024-05-11T22:00:00.000", {"youtube"}), at("2024-04-30T22:00:00.000", {"youtube"}),
        at("2024-04-30T21:59:59.999", {"youtube"}),
    };
    UploadEvent failedThisWeek = at("2024-05-14T00:00:00", {"youtube"});
    failedThisWeek.failedPlatforms = QStringList{"youtube"};

    const UploadStatistics monday = UploadStatistics::compute(events + QList<UploadEvent>{failedThisWeek}, zagreb());
    EXPECT_EQ(monday.uploadsThisWeek, 1);
    EXPECT_EQ(monday.uploadsThisMonth, 4);
    EXPECT_EQ(UploadStatistics::compute(events, zagreb(Qt::Sunday)).uploadsThisWeek, 3);
}

// Counts take succeeded platforms only: youtube 3, and facebook 2 because third's facebook failed.
// At a tie, linkedin comes before tiktok though tiktok's event comes first, and myspace gets no
// row. Facebook's feed share is 1 of 2, and its title length is (10 + 11) / 2.
TEST(UploadStatistics, CountsPercentagesAndBreakdowns) {
    QList<UploadEvent> events;
    for (int i = 0; i < 5; ++i) {
        events.append(at("2024-05-01T10:00:00", {"instagram"}));
    }
    UploadEvent fbFeed = at("2024-05-01T10:00:00", {"facebook", "youtube"});
    fbFeed.titleLength = 10;
    fbFeed.tagCount = 2;
    fbFeed.tagsMode = QStringLiteral("mixed");
    fbFeed.youtubePrivacy = QStringLiteral("private");
    UploadEvent fbNoFeed = fbFeed;
    fbNoFeed.facebookPostedToFeed = false;
    fbNoFeed.titleLength = 11;
    fbNoFeed.tagCount = 3;
    fbNoFeed.tagsMode = QStringLiteral("Mixed");  // matches no row
    UploadEvent third = at("2024-05-01T10:00:00", {"youtube", "facebook", "tiktok", "myspace"});
    third.tagCount = 2;
    third.tagsMode = QStringLiteral("none");
    third.failedPlatforms = QStringList{"facebook"};
    UploadEvent linkedIn = at("2024-05-01T10:00:00", {"linkedin"});
    linkedIn.linkedinVisibility = QStringLiteral("public");  // lower case matches no row
    linkedIn.linkedinDisableResharing = true;
    events << fbFeed << fbNoFeed << third << linkedIn;

    const UploadStatistics s = UploadStatistics::compute(events, zagreb());
    EXPECT_EQ(
        s.platformCounts,
        (QList<PlatformCount>{{"instagram", 5}, {"youtube", 3}, {"facebook", 2}, {"linkedin", 1}, {"tiktok", 1}}));
    EXPECT_DOUBLE_EQ(s.facebookFeedPercent, 50.0);
    EXPECT_DOUBLE_EQ(s.facebookAvgTitleLength, 10.5);
    // The tag average and YouTube rows run over the three YouTube events: (2 + 3 + 2) / 3. Keys
    // must match exactly, so "Mixed" and lower-case "public" land in no row, and third's unset
    // privacy lands in public.
    EXPECT_DOUBLE_EQ(s.averageTagCount, 7.0 / 3.0);
    EXPECT_DOUBLE_EQ(s.linkedinDisableResharingPercent, 100.0);
    EXPECT_EQ(s.linkedinVisibilityBreakdown,
              (QList<BreakdownRow>{{"PUBLIC", 0, 0}, {"CONNECTIONS", 0, 0}, {"LOGGED_IN", 0, 0}}));
    EXPECT_EQ(s.tagsModeBreakdown,
              (QList<BreakdownRow>{
                  {"default_only", 0, 0}, {"mixed", 1, 100.0 / 3}, {"custom_only", 0, 0}, {"none", 1, 100.0 / 3}}));
    EXPECT_EQ(s.youtubePrivacyBreakdown,
              (QList<BreakdownRow>{{"public", 1, 100.0 / 3}, {"unlisted", 0, 0}, {"private", 2, 200.0 / 3}}));
}
