#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace vellomar {

// What the upload form's widgets share: its colours, plain-text labels, the
// dimming of an inert item and the text handling of its line fields.
namespace form_look {

QColor secondary();  // counters below their threshold

// Inert and at half opacity while `disabled`.
void setDimmed(QWidget* widget, bool disabled);

// Shows `text` unless the field already does; the cursor stays where it was, or at the new end.
void showText(QLineEdit* field, const QString& text);
// Cuts the user's text to `limit` characters as the user sees them, keeping the cursor; returns the text.
QString keepWithin(QLineEdit* field, int limit);

}  // namespace form_look
}  // namespace vellomar
