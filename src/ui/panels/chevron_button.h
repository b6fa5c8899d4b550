#pragma once

#include "ui/look/animated_value.h"
#include "ui/panels/symbol_view.h"

namespace vellomar {

// The chevron that opens a card's hidden rows: it points right, turns a
// quarter turn down while open with the cards' spring, and its accessible name
// says what pressing it does.
class ChevronButton : public SymbolButton {
    Q_OBJECT
public:
    ChevronButton(const QString& openName, const QString& closeName, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    // `animated` false: straight to the end position, as for a card built open.
    void setOpen(bool open, bool animated);

private:
    QString openName_;
    QString closeName_;
    bool open_ = false;
    AnimatedValue turn_{this};
};

}  // namespace vellomar
