#pragma once

#include "stores/upload_event.h"
#include "stores/upload_statistics.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace vellomar {

// The statistics panel's content, every figure already formatted.
struct StatisticRow {
    enum class Kind { value, bar, tag, rule };
    // How a value row writes its figure; a text row shows `value` as it is.
    enum class Format { text, count, uploads, characters, oneDecimal };
    Kind kind = Kind::value;
    QString label;
    QString value;                 // value rows: the figure; bar and tag rows: the percentage text
    double percent = 0;            // bar and tag rows, 0 to 100
    int count = 0;                 // tag rows
    Format format = Format::text;  // value rows
    double figure = 0;             // value rows not in text format: `value` is this figure written out

    bool operator==(const StatisticRow&) const = default;
};

struct StatisticCard {
    QString title;
    std::optional<QString> accentHex;
    // The entrance waits by the card's fixed position, not by where it lands.
    std::chrono::milliseconds entranceDelay{0};
    QList<StatisticRow> rows;

    bool operator==(const StatisticCard&) const = default;
};

namespace StatisticsCards {

// The cards appear from the third platform upload on, failed ones included.
bool shown(const UploadStatistics& statistics);
QString recordedLine(const UploadStatistics& statistics);  // "2 of 3 uploads recorded"
QList<StatisticCard> of(const UploadStatistics& statistics, const QList<UploadEvent>& events);
// Whether `next` only changes figures of `shown` (same title, accent and rows
// of the same kind, label and format), so the card shown can count to them.
bool sameShape(const StatisticCard& shown, const StatisticCard& next);

QString percentText(double percent);  // "67%"
QString charactersText(double mean);  // "41 chars"
QString uploadsText(int count);       // "1 upload", "2 uploads"
// A figure written out as a value row of that format writes it; a changing
// figure counts through these texts.
QString figureText(StatisticRow::Format format, double figure);

}  // namespace StatisticsCards
}  // namespace vellomar
