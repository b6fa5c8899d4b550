/*
 * Adds and strips the zero width space marks that let a layout break long file names and paths;
 * marked walks the text once, judging each character by its two neighbours.
 */
#include "window/wrap_points.h"

namespace vellomar::WrapPoints {
namespace {

bool isSeparator(QChar character) {
    return character == u'/' || character == u'\\' || character == u'-' || character == u'_';
}

bool isWordCharacter(QChar character) { return !character.isSpace() && character != mark; }

}  // namespace

QString marked(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        const bool hasBefore = i > 0 && isWordCharacter(text.at(i - 1));
        const bool hasAfter = i + 1 < text.size() && isWordCharacter(text.at(i + 1));
        // "clip.mp4" becomes "clip", mark, ".mp4"; in "a..b" only the first dot gets a mark, and
        // "dir/.x" gets none before its dot.
        if (character == u'.' && hasBefore && hasAfter && text.at(i - 1) != u'.' && !isSeparator(text.at(i - 1))) {
            result += mark;
        }
        result += character;
        if (isSeparator(character) && hasBefore && hasAfter) {
            result += mark;
        }
    }
    return result;
}

QString unmarked(const QString& text) {
    QString result = text;
    result.remove(mark);
    return result;
}

}  // namespace vellomar::WrapPoints
