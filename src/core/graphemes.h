#pragma once

#include <QString>
#include <QStringList>

namespace vellomar {

// Text as the user sees it: each element is one user-perceived character
// (a grapheme cluster), so an emoji with its modifiers or a letter with its
// accents is one element.
QStringList graphemes(const QString& text);

// How many user-perceived characters the text holds.
qsizetype graphemeCount(const QString& text);

// The first `count` user-perceived characters of the text, never cutting one in two.
QString leadingGraphemes(const QString& text, qsizetype count);

}  // namespace vellomar
