#include "window/form_text.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace vellomar::FormText {

bool isSpaceOrTab(QChar character) {
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isSpaceOrTab(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

int userPerceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

QString normalisedTags(const QString& tags) {
    QStringList pieces;
    for (const QString& piece : tags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words;
        QString word;
        for (const QChar character : trimmedSpacesAndTabs(piece)) {
            if (isSpaceOrTab(character)) {
                if (!word.isEmpty()) {
                    words.append(word);
                    word.clear();
                }
            } else {
                word.append(character);
            }
        }
        if (!word.isEmpty()) {
            words.append(word);
        }
        // A piece of nothing but spaces stays, as an empty piece.
        pieces.append(words.join(QLatin1Char(' ')));
    }
    return pieces.join(QLatin1Char(','));
}

}  // namespace vellomar::FormText
