#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace vellomar {

// The confirmation before something that cannot be undone (emptying a store,
// quitting while uploads run): a window-modal message box whose main text is
// the question (window managers often hide a dialog's title), the explanation
// under it, one destructive action and the default way out, Cancel unless
// `keepLabel` names it.
namespace PanelConfirmation {

inline constexpr const char* objectName = "panel_confirmation";

// Returns the box at once (it deletes itself when closed); `confirmed` runs
// only when the destructive action is chosen.
QMessageBox* ask(QWidget* parent, const QString& question, const QString& explanation, const QString& action,
                 std::function<void()> confirmed, const QString& keepLabel = {});

}  // namespace PanelConfirmation
}  // namespace vellomar
