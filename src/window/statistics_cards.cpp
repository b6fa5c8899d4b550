/*
 * Turns UploadStatistics and the event list into formatted statistics cards. of always builds the
 * frequency and platforms cards, then adds one card for each platform that has a successful
 * upload, each with an entrance delay fixed by its slot. The row builders fill in StatisticRow.
 * Value rows keep their raw figure and format beside the text, so sameShape can decide whether a
 * shown card may count from its old figures to the new ones through figureText.
 */
#include "window/statistics_cards.h"

#include "window/platform_pill.h"
#include "window/window_palette.h"

#include <cmath>

namespace vellomar::StatisticsCards {
namespace {

using Kind = StatisticRow::Kind;
using Format = StatisticRow::Format;

// Text rows keep format text and figure 0, and their value is shown exactly as given.
StatisticRow textRow(const QString& label, const QString& value) { return {Kind::value, label, value, 0, 0}; }
StatisticRow valueRow(const QString& label, Format format, double figure) {
    // value holds the written figure, while figure keeps the raw number for counting.
    return {Kind::value, label, figureText(format, figure), 0, 0, format, figure};
}
StatisticRow barRow(const QString& label, double percent) {
    // Bar rows carry percent for the bar's length together with its rounded text; count stays 0.
    return {Kind::bar, label, percentText(percent), percent, 0};
}

void addBreakdown(QList<StatisticRow>& rows, const QList<BreakdownRow>& breakdown,
                  const std::function<QString(const QString&)>& label) {
    for (const BreakdownRow& entry : breakdown) {
        // Adds one tag row per breakdown entry, in the breakdown's own order, with the label
        // mapped by `label` and the percent and count copied across.
        rows.append({Kind::tag, label(entry.value), percentText(entry.percent), entry.percent, entry.count});
    }
}

QString visibilityLabel(const QString& value) {
    if (value == QLatin1String("PUBLIC")) return QStringLiteral("Public");
    if (value == QLatin1String("CONNECTIONS")) return QStringLiteral("Connections only");
    if (value == QLatin1String("LOGGED_IN")) return QStringLiteral("All LinkedIn members");
    // Unknown visibility values are shown exactly as stored.
    return value;
}

QString tagsModeLabel(const QString& value) {
    if (value == QLatin1String("default_only")) return QStringLiteral("Default tags only");
    if (value == QLatin1String("mixed")) return QStringLiteral("Default + custom");
    if (value == QLatin1String("custom_only")) return QStringLiteral("Custom tags only");
    // Any value other than the three named ones, including an empty one, reads "No tags".
    return QStringLiteral("No tags");
}

// "UNLISTED" becomes "Unlisted", and an empty value stays empty.
QString capitalised(const QString& value) { return value.left(1).toUpper() + value.mid(1).toLower(); }

// 70 ms per position, so position 5 waits 350 ms.
std::chrono::milliseconds delayAt(int position) { return std::chrono::milliseconds(70 * position); }

}  // namespace

// The panel needs more than two platform uploads, so it first appears with the third.
bool shown(const UploadStatistics& statistics) { return statistics.totalPlatformUploads > 2; }

QString recordedLine(const UploadStatistics& statistics) {
    return QString::number(statistics.totalPlatformUploads) + QStringLiteral(" of 3 uploads recorded");
}

// %.0f rounds, so 66.7 gives "67%".
QString percentText(double percent) { return QString::asprintf("%.0f%%", percent); }

QString charactersText(double mean) {
    // Truncates rather than rounds: 41.9 gives "41 chars", and NaN or infinity gives "0 chars".
    return QString::number(qint64(std::isfinite(mean) ? std::trunc(mean) : 0)) + QStringLiteral(" chars");
}

QString uploadsText(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" upload") : QStringLiteral(" uploads"));
}

QString figureText(Format format, double figure) {
    switch (format) {
    case Format::count:
        // Rounds to the nearest whole number with halves away from zero: 2.5 gives "3".
        return QString::number(std::llround(figure));
    case Format::uploads:
        // The figure is rounded first, so 0.6 reads "1 upload".
        return uploadsText(int(std::lround(figure)));
    case Format::characters:
        return charactersText(figure);
    case Format::oneDecimal:
        // One decimal place: 3.14 gives "3.1".
        return QString::asprintf("%.1f", figure);
    case Format::text:
        // Text format has no figure to write, so it falls through to an empty string.
        break;
    }
    return QString();
}

bool sameShape(const StatisticCard& shown, const StatisticCard& next) {
    // A changed title, accent or row count means the shown card cannot simply count, for example
    // when a breakdown gains an entry.
    if (shown.title != next.title || shown.accentHex != next.accentHex || shown.rows.size() != next.rows.size()) {
        return false;
    }
    for (qsizetype i = 0; i < shown.rows.size(); ++i) {
        const StatisticRow& a = shown.rows.at(i);
        const StatisticRow& b = next.rows.at(i);
        // Value, percent, count and figure are not compared, because those are what may change.
        if (a.kind != b.kind || a.label != b.label || a.format != b.format) return false;
    }
    return true;
}

QList<StatisticCard> of(const UploadStatistics& s, const QList<UploadEvent>& events) {
    QList<StatisticCard> cards;

    StatisticCard frequency{QStringLiteral("UPLOAD FREQUENCY"), std::nullopt, delayAt(0), {}};
    const int successful = s.successfulEvents;
    frequency.rows = {
        valueRow(QStringLiteral("Successful uploads"), Format::count, successful),
        valueRow(QStringLiteral("This week"), Format::count, s.uploadsThisWeek),
        valueRow(QStringLiteral("This month"), Format::count, s.uploadsThisMonth),
        valueRow(QStringLiteral("Cancelled / failed"), Format::count, double(events.size() - successful)),
    };
    // The peak-time row appears only when an hour was found, and its text is prefixed with "Around
    // ".
    if (s.mostCommonUploadHour) {
        frequency.rows.append(
            textRow(QStringLiteral("Peak time"), QStringLiteral("Around ") + *s.mostCommonUploadHour));
    }
    cards.append(frequency);

    StatisticCard platforms{QStringLiteral("PLATFORMS"), std::nullopt, delayAt(1), {}};
    for (qsizetype i = 0; i < s.platformCounts.size(); ++i) {
        const PlatformCount& entry = s.platformCounts.at(i);
        const QString name = PlatformPill::name(entry.platform);
        // The rank comes from the position in platformCounts: the first entry reads "#1
        // Facebook", with two spaces, and an unknown key shows as itself.
        platforms.rows.append(valueRow(QStringLiteral("#%1  %2").arg(i + 1).arg(name), Format::uploads, entry.count));
    }
    cards.append(platforms);

    // The slots are fixed, so the YouTube card waits 350 ms even when it is only the third card
    // shown.
    if (s.hasSuccessfulFacebook) {
        cards.append({QStringLiteral("FACEBOOK"),
                      QString(window_palette::facebook),
                      delayAt(2),
                      {valueRow(QStringLiteral("Avg. title length"), Format::characters, s.facebookAvgTitleLength),
                       barRow(QStringLiteral("Caption used"), s.facebookCaptionUsedPercent),
                       valueRow(QStringLiteral("Avg. caption length"), Format::characters, s.facebookAvgCaptionLength),
                       barRow(QStringLiteral("Cover photo used"), s.facebookCoverPhotoPercent),
                       barRow(QStringLiteral("Posted to feed"), s.facebookFeedPercent)}});
    }
    if (s.hasSuccessfulInstagram) {
        cards.append({QStringLiteral("INSTAGRAM"),
                      QString(window_palette::instagram),
                      delayAt(3),
                      {barRow(QStringLiteral("Caption used"), s.captionUsedPercent),
                       valueRow(QStringLiteral("Avg. caption length"), Format::characters, s.instagramAvgCaptionLength),
                       barRow(QStringLiteral("Cover photo used"), s.instagramCoverPhotoPercent),
                       barRow(QStringLiteral("Shared to feed"), s.instagramFeedPercent)}});
    }
    if (s.hasSuccessfulLinkedIn) {
        StatisticCard linkedin{
            QStringLiteral("LINKEDIN"),
            QString(window_palette::linkedin),
            delayAt(4),
            {barRow(QStringLiteral("Caption used"), s.linkedinCaptionUsedPercent),
             valueRow(QStringLiteral("Avg. caption length"), Format::characters, s.linkedinAvgCaptionLength),
             barRow(QStringLiteral("Cover photo used"), s.linkedinCoverPhotoPercent)}};
        // The visibility tag rows sit between the cover-photo row and the resharing row.
        addBreakdown(linkedin.rows, s.linkedinVisibilityBreakdown, visibilityLabel);
        linkedin.rows.append(barRow(QStringLiteral("Disable resharing"), s.linkedinDisableResharingPercent));
        cards.append(linkedin);
    }
    if (s.hasSuccessfulYouTube) {
        StatisticCard youtube{
            QStringLiteral("YOUTUBE"),
            QString(window_palette::youtube),
            delayAt(5),
            {valueRow(QStringLiteral("Avg. title length"), Format::characters, s.youtubeAvgTitleLength),
             barRow(QStringLiteral("Description used"), s.youtubeDescUsedPercent),
             valueRow(QStringLiteral("Avg. description length"), Format::characters, s.averageDescriptionLength),
             valueRow(QStringLiteral("Avg. tags"), Format::oneDecimal, s.averageTagCount)}};
        addBreakdown(youtube.rows, s.tagsModeBreakdown, tagsModeLabel);
        // A rule row separates the tags-mode breakdown from the privacy breakdown.
        youtube.rows.append({Kind::rule, {}, {}, 0, 0});
        // Privacy values are capitalised, so "PRIVATE" becomes "Private".
        addBreakdown(youtube.rows, s.youtubePrivacyBreakdown, capitalised);
        cards.append(youtube);
    }
    return cards;
}

}  // namespace vellomar::StatisticsCards
