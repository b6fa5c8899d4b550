#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace vellomar {

// A label that shows its text as given, never as markup: labels here show file
// names, messages and tags from outside.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
// The widget's text colour, through its palette (labels, buttons and fields alike).
void setTextColour(QWidget* widget, const QColor& colour);

}  // namespace vellomar
