#pragma once

#include "ui/ui_environment.h"

#include <QString>

class QWidget;

namespace vellomar {

// The side panels the main area shows by the side menu's tag.
namespace SidePanels {

// A new panel for "saved", "history", "stats" or "whatsnew", none for any other
// tag. Each opening makes its panel anew, so it starts as a fresh one does: at
// the top, every card collapsed, What's New on its version history.
QWidget* make(const QString& tag, const UiEnvironment& environment, QWidget* parent);

}  // namespace SidePanels
}  // namespace vellomar
