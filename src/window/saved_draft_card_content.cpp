/*
 * Derives what a saved-draft card shows. of takes the platform order, the video name and the form
 * details from a Draft. spoken flattens that content into one screen-reader line. filesMissing
 * resolves the video and cover bookmarks on disk. The details follow FormRules for the draft's
 * known platforms, so a card lists only the fields those platforms' form shows.
 */
#include "window/saved_draft_card_content.h"

#include "core/models/platform.h"
#include "platform/file_bookmark.h"
#include "window/form_rules.h"
#include "window/platform_pill.h"

namespace vellomar {

SavedDraftCardContent SavedDraftCardContent::of(const Draft& draft) {
    SavedDraftCardContent content;
    // Sorted by pill rank; unknown keys stay in the list, placed last.
    content.platforms = PlatformPill::ordered(draft.platforms);
    // A file name without a bookmark counts as no video, so the card reads "No video saved".
    if (draft.videoFileName && draft.videoBookmark) {
        content.videoFileName = draft.videoFileName;
    }
    // The details of the form items the draft's platforms show.
    QList<Platform> platforms;
    for (const QString& key : draft.platforms) {
        // Unknown keys are left out here, although they remain in content.platforms.
        if (const std::optional<Platform> platform = platformFromRawValue(key)) platforms.append(*platform);
    }
    const auto shown = [&](FormItem item) { return FormRules::isShown(item, platforms); };
    const auto add = [&](const char* label, const QString& value) {
        // An empty text is shown as an em dash.
        content.details.append({QString::fromLatin1(label), value.isEmpty() ? QStringLiteral("—") : value});
    };
    if (shown(FormItem::title)) add("TITLE", draft.title);
    if (shown(FormItem::captionAndCover)) add("CAPTION", draft.caption);
    if (shown(FormItem::descriptionAndTags)) {
        add("DESCRIPTION", draft.description);
        add("TAGS", draft.tags);
    }
    // The cover is listed after description and tags, yet it is shown under the same form item as
    // the caption.
    if (shown(FormItem::captionAndCover)) {
        // Like the video, a cover name needs its bookmark as well; otherwise the value is "None".
        add("COVER PHOTO", draft.coverFileName && draft.coverBookmark ? *draft.coverFileName : QStringLiteral("None"));
    }
    return content;
}

QString SavedDraftCardContent::spoken(const QString& dateText, bool filesMissing, bool expanded) const {
    QStringList parts;
    for (const QString& key : platforms) parts.append(PlatformPill::name(key));
    parts.append(dateText);
    // The order is platform names, date, video, the optional warning, then the details; for
    // example "Facebook, Mar 3, clip.mov".
    parts.append(videoFileName ? *videoFileName : noVideoText());
    if (filesMissing) parts.append(missingFilesText());
    if (expanded) {
        for (const Detail& detail : details) parts.append(detail.label + QStringLiteral(": ") + detail.value);
    }
    return parts.join(QStringLiteral(", "));
}

QString SavedDraftCardContent::noVideoText() { return QStringLiteral("No video saved"); }

QString SavedDraftCardContent::missingFilesText() {
    return QStringLiteral("Original video or cover photo has moved or been deleted");
}

bool SavedDraftCardContent::fileIsMissing(const std::optional<QByteArray>& bookmark) {
    // No bookmark means nothing was saved, which is not counted as missing.
    if (!bookmark) {
        return false;
    }
    // Resolving already looks whether the file is there.
    const std::optional<FileBookmark::Resolved> resolved = FileBookmark::resolve(*bookmark);
    // A bookmark that cannot be resolved and one that resolves stale both count as missing.
    return !resolved || resolved->stale;
}

bool SavedDraftCardContent::filesMissing(const Draft& draft) {
    // Short-circuits, so the cover is resolved only when the video is still found.
    return fileIsMissing(draft.videoBookmark) || fileIsMissing(draft.coverBookmark);
}

}  // namespace vellomar
