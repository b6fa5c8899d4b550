/*
 * Holds the side menu's fixed entries as function-local statics that are built on first use. Also
 * derives the What's New label and the tag that is shown after an entry is pressed.
 */
#include "window/side_menu_entries.h"

#include <QCoreApplication>

namespace vellomar::SideMenuEntries {

const QList<SideMenuEntry>& top() {
    static const QList<SideMenuEntry> entries{
        {QStringLiteral("bookmark.fill"), QStringLiteral("Saved"), QStringLiteral("saved")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("History"), QStringLiteral("history")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral("Stats"), QStringLiteral("stats")},
    };
    return entries;
}

const SideMenuEntry& whatsNew() {
    static const SideMenuEntry entry{QStringLiteral("sparkles"), QStringLiteral("What's New"),
                                     QStringLiteral("whatsnew")};
    return entry;
}

// Two spaces separate the label from the version.
QString whatsNewLabel() { return whatsNew().label + QStringLiteral("  ") + applicationVersion(); }

QString tagAfterPressing(const QString& activeTag, const QString& entryTag) {
    // Pressing "history" while "history" is shown gives an empty tag; pressing it while "saved" is
    // shown gives "history".
    return activeTag == entryTag ? QString() : entryTag;
}

QString applicationVersion() {
    const QString version = QCoreApplication::applicationVersion().trimmed();
    // The version is trimmed first, so one made only of whitespace also falls back to "1.0".
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

}  // namespace vellomar::SideMenuEntries
