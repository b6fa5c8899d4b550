#pragma once

#include <QString>

namespace vellomar::FormText {

// Space separators and the tab: what the form trims. Line breaks are kept.
bool isSpaceOrTab(QChar character);
QString trimmedSpacesAndTabs(const QString& text);
// Characters as the user sees them (grapheme clusters).
int userPerceivedLength(const QString& text);
// The tags text as the counter measures it: pieces trimmed, inner runs of
// spaces collapsed to one, joined by "," without spaces.
QString normalisedTags(const QString& tags);

}  // namespace vellomar::FormText
