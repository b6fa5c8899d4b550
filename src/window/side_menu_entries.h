#pragma once

#include <QList>
#include <QString>

namespace vellomar {

// The side menu's panel entries and what pressing one does to the shown panel.
struct SideMenuEntry {
    QString symbol;
    QString label;
    QString tag;
};

namespace SideMenuEntries {

// Saved, History and Stats at the top; What's New at the bottom.
const QList<SideMenuEntry>& top();
const SideMenuEntry& whatsNew();
// What's New names the running version: "What's New  1.4.0".
QString whatsNewLabel();
// Pressing the shown panel's entry closes it; any other shows its panel.
QString tagAfterPressing(const QString& activeTag, const QString& entryTag);
// The application's version, "1.0" when it has none.
QString applicationVersion();

}  // namespace SideMenuEntries
}  // namespace vellomar
