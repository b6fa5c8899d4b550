/*
 * Builds labels that show text literally, and sets one colour on the palette roles that labels,
 * buttons and fields draw their text with.
 */
#include "ui/controls/plain_label.h"

#include <QLabel>

namespace vellomar {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Qt::PlainText stops Qt from guessing that a string which looks like markup is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::ButtonText, colour);
    colours.setColor(QPalette::Text, colour);
    widget->setPalette(colours);
}

}  // namespace vellomar
