#include "window/saved_draft_card_content.h"

#include "core/models/platform.h"
#include "platform/file_bookmark.h"
#include "window/form_rules.h"
#include "window/platform_pill.h"

#include <QFileInfo>

namespace vellomar {

SavedDraftCardContent SavedDraftCardContent::of(const Draft& draft) {
    SavedDraftCardContent content;
    content.platforms = PlatformPill::ordered(draft.platforms);
    if (draft.videoFileName && draft.videoBookmark) {
        content.videoFileName = draft.videoFileName;
    }
    // The details of the form items the draft's platforms show.
    QList<Platform> platforms;
    for (const QString& key : draft.platforms) {
        if (const std::optional<Platform> platform = platformFromRawValue(key)) platforms.append(*platform);
    }
    const auto shown = [&](FormItem item) { return FormRules::isShown(item, platforms); };
    const auto add = [&](const char* label, const QString& value) {
        content.details.append({QString::fromLatin1(label), value.isEmpty() ? QStringLiteral("—") : value});
    };
    if (shown(FormItem::title)) add("TITLE", draft.title);
    if (shown(FormItem::captionAndCover)) add("CAPTION", draft.caption);
    if (shown(FormItem::descriptionAndTags)) {
        add("DESCRIPTION", draft.description);
        add("TAGS", draft.tags);
    }
    if (shown(FormItem::captionAndCover)) {
        add("COVER PHOTO",
            draft.coverFileName && draft.coverBookmark ? *draft.coverFileName : QStringLiteral("None"));
    }
    return content;
}

bool SavedDraftCardContent::fileIsMissing(const std::optional<QByteArray>& bookmark) {
    if (!bookmark) {
        return false;
    }
    const std::optional<FileBookmark::Resolved> resolved = FileBookmark::resolve(*bookmark);
    if (!resolved || resolved->stale) {
        return true;
    }
    return !QFileInfo::exists(resolved->path);
}

bool SavedDraftCardContent::filesMissing(const Draft& draft) {
    return fileIsMissing(draft.videoBookmark) || fileIsMissing(draft.coverBookmark);
}

}  // namespace vellomar
