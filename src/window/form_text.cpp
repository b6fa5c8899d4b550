/*
 * Turns the upload form's free text into trimmed strings and tag lists, and sorts a tag list
 * against the default tags. splitTags cuts at commas and trims each piece with the shared
 * space-or-tab test. cleanedTags builds on splitTags: it collapses inner whitespace and strips
 * markup characters. tagsMode compares two lists as lower-cased sets.
 */
#include "window/form_text.h"

#include <QSet>

namespace vellomar::form_text {
namespace {

// Tabs are not in Unicode's space-separator category, so they are tested apart; a no-break space
// is in it and counts as a space.
bool isSpaceOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

}  // namespace

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // The second loop stops at start, so an all-blank string gives an empty result; "\t a b "
    // gives start 2, end 5, so "a b".
    while (start < end && isSpaceOrTab(text.at(start))) {
        ++start;
    }
    while (end > start && isSpaceOrTab(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

QStringList splitTags(const QString& tagsText) {
    QStringList pieces;
    // SkipEmptyParts only drops pieces like the one between ",,"; a piece of only spaces survives
    // the split and is dropped after trimming, so " a , ,b" gives ["a","b"].
    for (const QString& piece : tagsText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = trimSpacesAndTabs(piece);
        if (!trimmed.isEmpty()) {
            pieces.append(trimmed);
        }
    }
    return pieces;
}

QStringList cleanedTags(const QString& tagsText) {
    QStringList cleaned;
    for (const QString& piece : splitTags(tagsText)) {
        QStringList words;
        QString word;
        // Any run of spaces and tabs ends a word, so "a \t b" gives the words a and b, joined as
        // "a b".
        for (QChar c : piece) {
            if (isSpaceOrTab(c)) {
                if (!word.isEmpty()) {
                    words.append(word);
                }
                word.clear();
            } else {
                word.append(c);
            }
        }
        if (!word.isEmpty()) {
            words.append(word);
        }
        // Removal after the collapse on purpose: "a < b" keeps both spaces.
        QString tag = words.join(QLatin1Char(' '));
        for (QChar removed :
             {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('"'), QLatin1Char('\n'), QLatin1Char('\r')}) {
            tag.remove(removed);
        }
        // A piece made only of removed characters, such as "<>", ends up empty and is dropped
        // here.
        if (!tag.isEmpty()) {
            cleaned.append(tag);
        }
    }
    return cleaned;
}

QString tagsMode(const QStringList& userTags, const QStringList& defaultTags, bool defaultTagsEnabled) {
    if (userTags.isEmpty()) {
        return QStringLiteral("none");
    }
    if (defaultTags.isEmpty() || !defaultTagsEnabled) {
        return QStringLiteral("custom_only");
    }
    QSet<QString> user;
    for (const QString& tag : userTags) {
        user.insert(tag.toLower());
    }
    QSet<QString> defaults;
    for (const QString& tag : defaultTags) {
        defaults.insert(tag.toLower());
    }
    // No tag in common means the defaults play no part, as when they are switched off.
    if (!user.intersects(defaults)) {
        return QStringLiteral("custom_only");
    }
    // user ["FOO"] with defaults ["foo"] leaves nothing after the subtraction, so "default_only";
    // user ["Foo","bar"] leaves {"bar"}, so "mixed".
    return user.subtract(defaults).isEmpty() ? QStringLiteral("default_only") : QStringLiteral("mixed");
}

}  // namespace vellomar::form_text
