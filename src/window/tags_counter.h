#pragma once

#include <QString>

namespace vellomar::TagsCounter {

// The tags text as its counter measures it: pieces cut at commas and trimmed,
// inner runs of spaces collapsed to one, joined by "," without spaces. A piece
// of nothing but spaces stays as an empty piece, so it still costs a comma.
QString normalised(const QString& tags);
// Characters of the normalised text as the user sees them.
int count(const QString& tags);

}  // namespace vellomar::TagsCounter
