#include "ui/form/form_look.h"

#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/form_rules.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace vellomar::form_look {

// The dark appearance's secondary label colour.
QColor secondary() { return palette::white.alpha(140); }

void setDimmed(QWidget* widget, bool disabled) {
    widget->setEnabled(!disabled);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!disabled) {
        // No effect at full opacity: it would render the item through an offscreen pixmap for nothing.
        if (effect) widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(0.5);
}

void showText(QLineEdit* field, const QString& text) {
    if (field->text() == text) return;
    const int position = field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(std::min<int>(position, text.size()));
}

QString keepWithin(QLineEdit* field, int limit) {
    if (const std::optional<QString> kept = FormRules::cut(field->text(), limit)) showText(field, *kept);
    return field->text();
}

}  // namespace vellomar::form_look
