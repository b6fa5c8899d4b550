/*
 * Derives the upload form's keyboard focus order from one table of fields and the platforms that
 * show them; nextFormField looks up the field after a given one in that order.
 */
#include "window/form_field.h"

#include <algorithm>

namespace vellomar {

namespace {

// Which platforms show each field; the table's order is the focus order.
struct FieldPresence {
    FormField field;
    QList<Platform> shownFor;
};

// Built once on first use; coverPhoto shares the caption's platforms, so the two always appear
// together.
const QList<FieldPresence>& presenceTable() {
    static const QList<Platform> titled{Platform::youtube, Platform::facebook};
    static const QList<Platform> captioned{Platform::instagram, Platform::facebook, Platform::linkedin};
    static const QList<Platform> youtubeOnly{Platform::youtube};
    static const QList<FieldPresence> table{
        {FormField::title, titled},           {FormField::caption, captioned},
        {FormField::coverPhoto, captioned},   {FormField::description, youtubeOnly},
        {FormField::tags, youtubeOnly},       {FormField::location, youtubeOnly},
        {FormField::playlistId, youtubeOnly},
    };
    return table;
}

}  // namespace

QList<FormField> formFocusOrder(const QList<Platform>& selected) {
    QList<FormField> order;
    for (const FieldPresence& row : presenceTable()) {
        // A field is in the order when any of its platforms is selected; with nothing selected the
        // order is empty.
        if (std::any_of(row.shownFor.begin(), row.shownFor.end(),
                        [&](Platform platform) { return selected.contains(platform); })) {
            order.append(row.field);
        }
    }
    return order;
}

std::optional<FormField> nextFormField(const QList<Platform>& selected, FormField field) {
    const QList<FormField> order = formFocusOrder(selected);
    const qsizetype at = order.indexOf(field);
    // Example: with only Instagram selected the order is caption, coverPhoto. After coverPhoto,
    // the last field, the answer is none, and after title, which is not shown, it is none as well.
    if (at < 0 || at + 1 >= order.size()) {
        return std::nullopt;
    }
    return order.at(at + 1);
}

}  // namespace vellomar
