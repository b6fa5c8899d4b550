#pragma once

#include <QString>
#include <QStringList>

namespace vellomar {

// The text rules of the upload form: trimming, counting and the tags text.
namespace form_text {

// Trims Unicode space separators and tabs at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);

// The tags text cut at commas, each piece trimmed of spaces and tabs, empty pieces dropped.
QStringList splitTags(const QString& tagsText);
// The tags an upload sends: split, inner runs of spaces collapsed, then
// "<", ">", quotation marks and line breaks removed; empty pieces dropped.
QStringList cleanedTags(const QString& tagsText);
// "none", "custom_only", "mixed" or "default_only", comparing lower-cased.
QString tagsMode(const QStringList& userTags, const QStringList& defaultTags, bool defaultTagsEnabled);

}  // namespace form_text
}  // namespace vellomar
