#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vellomar {

// The panels' confirmation before emptying a store: a window-modal message
// box whose main text is the question (window managers often hide a dialog's
// title), the explanation under it, one destructive action and Cancel.
namespace PanelConfirmation {

inline constexpr const char* objectName = "panel_confirmation";

// Returns at once; `confirmed` runs only when the destructive action is chosen.
void ask(QWidget* parent, const QString& question, const QString& explanation, const QString& action,
         std::function<void()> confirmed);

}  // namespace PanelConfirmation
}  // namespace vellomar
