#include "ui/controls/destructive_button.h"

#include "ui/look/palette.h"

#include <QPalette>
#include <QPushButton>

namespace vellomar {

void markDestructive(QPushButton& button) {
    // The style lightens and fades the face, so the red is deep enough for white
    // to read at 4.5:1 or more beside the label, also under the pointer.
    QPalette marked = button.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        marked.setColor(group, QPalette::Button, palette::destructive());
        marked.setColor(group, QPalette::ButtonText, palette::white());
    }
    button.setPalette(marked);
}

}  // namespace vellomar
