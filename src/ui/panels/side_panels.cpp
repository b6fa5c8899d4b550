/*
 * Turns a side-menu tag into a newly built panel, handing each panel the shared environment and
 * the parent that will own it.
 */
#include "ui/panels/side_panels.h"

#include "ui/panels/history_panel.h"
#include "ui/panels/saved_drafts_panel.h"
#include "ui/panels/stats_panel.h"
#include "ui/panels/whats_new_panel.h"

namespace vellomar::SidePanels {

QWidget* make(const QString& tag, const UiEnvironment& environment, QWidget* parent) {
    if (tag == QLatin1String("saved")) return new SavedDraftsPanel(environment, parent);
    if (tag == QLatin1String("history")) return new HistoryPanel(environment, parent);
    if (tag == QLatin1String("stats")) return new StatsPanel(environment, parent);
    if (tag == QLatin1String("whatsnew")) return new WhatsNewPanel(environment, parent);
    // Tags match exactly and case-sensitively, so "Saved", "stats " or an empty tag all yield
    // null, and the caller must handle that.
    return nullptr;
}

}  // namespace vellomar::SidePanels
