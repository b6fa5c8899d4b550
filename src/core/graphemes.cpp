/*
 * Splits, counts and cuts text on grapheme-cluster boundaries. Each function walks a fresh
 * QTextBoundaryFinder from the start of the string.
 */
#include "core/graphemes.h"

#include <QTextBoundaryFinder>

namespace vellomar {

QStringList graphemes(const QString& text) {
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary returns -1 once past the last boundary, so empty text gives an empty list.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
    }
    return count;
}

QString leadingGraphemes(const QString& text, qsizetype count) {
    // A zero or negative count gives the empty string without scanning.
    if (count <= 0) {
        return QString();
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (finder.toNextBoundary() >= 0) {
        // position() is the UTF-16 offset where the count-th cluster ends, so left() cuts exactly
        // on that boundary.
        if (++taken == count) {
            return text.left(finder.position());
        }
    }
    // Text with fewer clusters than count comes back whole.
    return text;
}

}  // namespace vellomar
