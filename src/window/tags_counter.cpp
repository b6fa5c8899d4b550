/*
 * Measures tag text as the tags counter shows it: normalised() reshapes the text and count()
 * counts the grapheme clusters of the result.
 */
#include "core/graphemes.h"
#include "window/tags_counter.h"

#include "window/form_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellomar::TagsCounter {

QString normalised(const QString& tags) {
    static const QRegularExpression spaces(QStringLiteral("[\\t\\p{Zs}]+"));
    QStringList pieces;
    // Empty pieces between adjacent commas are dropped here, so "a,,b" gives "a,b", while "a, ,b"
    // keeps a piece that becomes empty later and gives "a,,b".
    for (const QString& piece : tags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        pieces.append(form_text::trimSpacesAndTabs(piece).split(spaces, Qt::SkipEmptyParts).join(QLatin1Char(' ')));
    }
    return pieces.join(QLatin1Char(','));
}

int count(const QString& tags) { return static_cast<int>(graphemeCount(normalised(tags))); }

}  // namespace vellomar::TagsCounter
