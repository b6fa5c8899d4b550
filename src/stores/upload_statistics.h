#pragma once

#include "stores/statistics_calendar.h"
#include "stores/upload_event.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellomar {

struct PlatformCount {
    QString platform;
    int count = 0;

    bool operator==(const PlatformCount&) const = default;
};

// One row of a breakdown: a fixed value, how many events hold it, their share in percent.
struct BreakdownRow {
    QString value;
    int count = 0;
    double percent = 0;

    bool operator==(const BreakdownRow&) const = default;
};

// The platforms of an event that neither failed nor were cancelled, in order, repeats kept.
QStringList succeededPlatforms(const UploadEvent& event);
// The events with at least one succeeded platform, in order.
QList<UploadEvent> successfulEvents(const QList<UploadEvent>& events);
// 0 → "12 AM", 9 → "9 AM", 12 → "12 PM", 13 → "1 PM".
QString hourLabel(int hour);

// Every upload statistic of one event list, computed in one pass. Percentages
// run from 0 to 100; a statistic over no events is 0. "P events" below are the
// successful events in which platform P itself succeeded.
struct UploadStatistics {
    int totalPlatformUploads = 0;  // platform entries of every event, successful or not
    int successfulEvents = 0;      // events in which at least one platform succeeded
    bool hasSuccessfulFacebook = false;
    bool hasSuccessfulInstagram = false;
    bool hasSuccessfulLinkedIn = false;
    bool hasSuccessfulYouTube = false;
    int uploadsThisWeek = 0;   // successful events from the start of this week on
    int uploadsThisMonth = 0;  // successful events from the start of this month on
    // The local hour most events (of any outcome) fall in; a tie goes to the earliest hour.
    std::optional<QString> mostCommonUploadHour;
    // Succeeded entries of the five known platforms, most first, ties in platform order.
    QList<PlatformCount> platformCounts;

    double facebookAvgTitleLength = 0;
    double facebookCaptionUsedPercent = 0;
    double facebookAvgCaptionLength = 0;
    double facebookCoverPhotoPercent = 0;
    double facebookFeedPercent = 0;
    double captionUsedPercent = 0;  // Instagram
    double instagramAvgCaptionLength = 0;
    double instagramCoverPhotoPercent = 0;
    double instagramFeedPercent = 0;
    double linkedinCaptionUsedPercent = 0;
    double linkedinAvgCaptionLength = 0;
    double linkedinCoverPhotoPercent = 0;
    double linkedinDisableResharingPercent = 0;
    double youtubeAvgTitleLength = 0;
    double youtubeDescUsedPercent = 0;
    double averageDescriptionLength = 0;  // YouTube
    double averageTagCount = 0;           // YouTube

    QList<BreakdownRow> linkedinVisibilityBreakdown;  // "PUBLIC", "CONNECTIONS", "LOGGED_IN"
    QList<BreakdownRow> tagsModeBreakdown;            // "default_only", "mixed", "custom_only", "none"
    QList<BreakdownRow> youtubePrivacyBreakdown;      // "public", "unlisted", "private"

    // The week and month starts the counts used, so a reader can tell when they went out of date.
    QDateTime weekStart;
    QDateTime monthStart;

    static UploadStatistics compute(const QList<UploadEvent>& events, const StatisticsCalendar& calendar);
};

}  // namespace vellomar
