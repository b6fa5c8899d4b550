/*
 * Decides, from the selection alone or from the run's per-platform upload state, what each form
 * item shows: whether it is visible or inert, its badges, the caption limit and its character
 * counters. Titles, captions and descriptions are measured with graphemeCount and tags with
 * TagsCounter::count. Every counter gets the same text layout from counter, and cut trims text to
 * a limit using the same grapheme measure.
 */
#include "window/form_rules.h"

#include "core/graphemes.h"
#include "window/content_view.h"
#include "window/tags_counter.h"

#include <algorithm>

namespace vellomar::FormRules {

namespace {

bool anySelected(const QList<Platform>& selected, std::initializer_list<Platform> platforms) {
    return std::any_of(platforms.begin(), platforms.end(),
                       [&](Platform platform) { return selected.contains(platform); });
}

// The short codes of those of `platforms` that are selected, in the order given.
QStringList selectedCodes(const QList<Platform>& selected, std::initializer_list<Platform> platforms) {
    QStringList codes;
    for (const Platform platform : platforms) {
        if (selected.contains(platform)) codes.append(shortCode(platform));
    }
    return codes;
}

// The start of a counter that counts for `platforms`: "IG/FB ".
QString counterPrefix(std::initializer_list<Platform> platforms) {
    // Every given platform's code, joined by "/" and followed by one space; the codes are not
    // filtered by the selection.
    QStringList codes;
    for (const Platform platform : platforms) codes.append(shortCode(platform));
    return codes.join(u'/') + u' ';
}

// "<prefix><count>/<limit>", warning from `threshold` on.
FormCounter counter(const QString& prefix, qsizetype count, int limit, int threshold) {
    // The warning starts at the threshold itself, so a Facebook title of 229 warns and 228 does
    // not. A count over the limit is still shown as it is, for example "…300/255". Each threshold
    // is 90% of its limit: 229 of 255, 90 of 100, 1,980 of 2,200, 2,700 of 3,000, 4,500 of 5,000
    // and 450 of 500.
    return {prefix + QString::number(count) + QLatin1Char('/') + QString::number(limit), count >= threshold};
}

}  // namespace

const QList<FormItem>& allItems() {
    // The same top-to-bottom order as the FormItem enum.
    static const QList<FormItem> items{FormItem::title,       FormItem::captionAndCover, FormItem::descriptionAndTags,
                                       FormItem::facebookBox, FormItem::instagramBox,    FormItem::linkedinBox,
                                       FormItem::youtubeBox};
    return items;
}

bool isShown(FormItem item, const QList<Platform>& selected) {
    switch (item) {
    case FormItem::title:
        // The same platforms whose selection makes startUpload require a title.
        return anySelected(selected, {Platform::youtube, Platform::facebook});
    case FormItem::captionAndCover:
        return anySelected(selected, {Platform::instagram, Platform::facebook, Platform::linkedin});
    case FormItem::descriptionAndTags:
    // Description, tags and the YouTube box all depend on YouTube alone.
    case FormItem::youtubeBox:
        return selected.contains(Platform::youtube);
    case FormItem::facebookBox:
        return selected.contains(Platform::facebook);
    case FormItem::instagramBox:
        return selected.contains(Platform::instagram);
    case FormItem::linkedinBox:
        return selected.contains(Platform::linkedin);
    }
    // Reached only for a value outside the enum.
    return false;
}

bool isDisabled(FormItem item, const ContentView& view) {
    const BatchRun& run = view.run();
    switch (item) {
    case FormItem::title:
        // Uses the same platform groups as isShown, but asks the run about each platform; one of
        // them uploading is enough to make the item inert.
        return run.isUploading(Platform::youtube) || run.isUploading(Platform::facebook);
    case FormItem::captionAndCover:
        return run.isUploading(Platform::instagram) || run.isUploading(Platform::facebook) ||
               run.isUploading(Platform::linkedin);
    case FormItem::descriptionAndTags:
    case FormItem::youtubeBox:
        return run.isUploading(Platform::youtube);
    case FormItem::facebookBox:
        return run.isUploading(Platform::facebook);
    case FormItem::instagramBox:
        return run.isUploading(Platform::instagram);
    case FormItem::linkedinBox:
        return run.isUploading(Platform::linkedin);
    }
    return false;
}

QStringList titleBadges(const QList<Platform>& selected) {
    // Facebook's badge comes before YouTube's whatever the selection order.
    return selectedCodes(selected, {Platform::facebook, Platform::youtube});
}

QStringList captionBadges(const QList<Platform>& selected) {
    return selectedCodes(selected, {Platform::facebook, Platform::instagram, Platform::linkedin});
}

int captionLimit(const QList<Platform>& selected) {
    // The lower limit wins whenever it applies: Instagram with LinkedIn gives 2,200.
    return anySelected(selected, {Platform::instagram, Platform::facebook}) ? 2200 : 3000;
}

QList<FormCounter> titleCounters(const QList<Platform>& selected, const QString& title) {
    // Counted once and used for every counter; one counter per selected platform, with Facebook's
    // first.
    const qsizetype count = graphemeCount(title);
    QList<FormCounter> counters;
    if (selected.contains(Platform::facebook)) {
        counters.append(counter(counterPrefix({Platform::facebook}), count, 255, 229));
    }
    if (selected.contains(Platform::youtube)) {
        counters.append(counter(counterPrefix({Platform::youtube}), count, 100, 90));
    }
    return counters;
}

QList<FormCounter> captionCounters(const QList<Platform>& selected, const QString& caption) {
    const qsizetype count = graphemeCount(caption);
    QList<FormCounter> counters;
    if (anySelected(selected, {Platform::instagram, Platform::facebook})) {
        // Instagram and Facebook share one counter whose prefix names both, even when only one of
        // them is selected.
        counters.append(counter(counterPrefix({Platform::instagram, Platform::facebook}), count, 2200, 1980));
    }
    if (selected.contains(Platform::linkedin)) {
        counters.append(counter(counterPrefix({Platform::linkedin}), count, 3000, 2700));
    }
    return counters;
}

FormCounter descriptionCounter(const QString& description) {
    // The limit shown is descriptionKept, 5,000.
    return counter(counterPrefix({Platform::youtube}), graphemeCount(description), descriptionKept, 4500);
}

// No platform prefix, and the count comes from the cleaned tag list rather than the raw text's
// graphemes.
FormCounter tagsCounter(const QString& tags) { return counter(QString(), TagsCounter::count(tags), tagsKept, 450); }

std::optional<QString> cut(const QString& text, int limit) {
    // Example: a seven-character text with limit 5 gives its first five characters; with limit 7
    // it gives none.
    if (graphemeCount(text) <= limit) return std::nullopt;
    return leadingGraphemes(text, limit);
}

}  // namespace vellomar::FormRules
