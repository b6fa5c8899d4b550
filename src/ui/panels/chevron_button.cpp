/*
 * Builds a right-pointing chevron symbol button whose rotation follows an animated angle. setOpen
 * records the state and swaps the accessible name to what pressing would now do. It then springs
 * or jumps the angle to 90 or 0 degrees.
 */
#include "ui/panels/chevron_button.h"

#include "ui/look/motion.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"

namespace vellomar {
namespace {

const motion::Spring turnSpring{std::chrono::milliseconds(250), 0.7};

}  // namespace

ChevronButton::ChevronButton(const QString& openName, const QString& closeName, QWidget* parent)
    : SymbolButton(QStringLiteral("chevron.right"), 9, palette::grey(), parent),
      openName_(openName),
      closeName_(closeName) {
    setAccessibleName(openName_);
    turn_.setOnStep([this](double angle) { setRotation(angle); });
}

void ChevronButton::setOpen(bool open, bool animated) {
    // Repeating the current state returns early, so a running turn is not restarted.
    if (open == open_) return;
    open_ = open;
    setAccessibleName(open_ ? closeName_ : openName_);
    const double target = open_ ? 90.0 : 0.0;
    if (animated) {
        turn_.moveTo(target, turnSpring);
    } else {
        turn_.jumpTo(target);
    }
}

}  // namespace vellomar
