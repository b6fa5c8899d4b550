#pragma once

#include "core/models/platform.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellomar {

class ContentView;

// The items of the upload form, top to bottom.
enum class FormItem { title, captionAndCover, descriptionAndTags, facebookBox, instagramBox, linkedinBox, youtubeBox };

// One character counter under a form field: its text and whether it shows the warning colour.
struct FormCounter {
    QString text;
    bool warning = false;

    bool operator==(const FormCounter&) const = default;
};

// What the upload form shows for a selection: which items, their badges,
// limits and counters. All lengths are user-perceived characters.
namespace FormRules {

constexpr int titleKept = 255;
constexpr int descriptionKept = 5000;
constexpr int tagsKept = 500;

const QList<FormItem>& allItems();
bool isShown(FormItem item, const QList<Platform>& selected);
// An item is inert while one of its platforms uploads.
bool isDisabled(FormItem item, const ContentView& view);

// Badge codes of the title row and of the caption and cover rows, in order.
QStringList titleBadges(const QList<Platform>& selected);
QStringList captionBadges(const QList<Platform>& selected);

// 2,200 while Instagram or Facebook is selected, else 3,000.
int captionLimit(const QList<Platform>& selected);

QList<FormCounter> titleCounters(const QList<Platform>& selected, const QString& title);
QList<FormCounter> captionCounters(const QList<Platform>& selected, const QString& caption);
FormCounter descriptionCounter(const QString& description);
// Measures the cleaned tag list, while the cut applies to the raw text.
FormCounter tagsCounter(const QString& tags);

// The text's first `limit` user-perceived characters when it holds more; none when it fits.
std::optional<QString> cut(const QString& text, int limit);

}  // namespace FormRules
}  // namespace vellomar
