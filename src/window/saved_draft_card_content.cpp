#include "window/saved_draft_card_content.h"

#include "platform/file_bookmark.h"
#include "window/platform_pill.h"

#include <QFileInfo>

namespace vellomar {

SavedDraftCardContent SavedDraftCardContent::of(const Draft& draft) {
    SavedDraftCardContent content;
    content.platforms = PlatformPill::ordered(draft.platforms);
    if (draft.videoFileName && draft.videoBookmark) {
        content.videoFileName = draft.videoFileName;
    }
    const auto has = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (draft.platforms.contains(QLatin1String(key))) return true;
        }
        return false;
    };
    const auto add = [&](const char* label, const QString& value) {
        content.details.append({QString::fromLatin1(label), value.isEmpty() ? QStringLiteral("—") : value});
    };
    if (has({"youtube", "facebook"})) add("TITLE", draft.title);
    if (has({"instagram", "facebook", "linkedin"})) add("CAPTION", draft.caption);
    if (has({"youtube"})) add("DESCRIPTION", draft.description);
    if (has({"youtube"})) add("TAGS", draft.tags);
    if (has({"instagram", "facebook", "linkedin"})) {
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
