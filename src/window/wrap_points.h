#pragma once

#include <QString>

namespace vellomar {

// Where a file name or path may wrap when a line is too narrow for it:
// after a '/', '\', '-' or '_' that follows a character, and before a '.'
// inside a word, so an extension stays whole (".mp4") and a sentence's full
// stop stays on its word. Spaces wrap as they always do.
namespace WrapPoints {

inline constexpr QChar mark{0x200B};  // zero width space: a line may break here

// The text with a zero width space at each such place, for a text layout to wrap at.
QString marked(const QString& text);
// The text without those marks, as it was given.
QString unmarked(const QString& text);

}  // namespace WrapPoints
}  // namespace vellomar
