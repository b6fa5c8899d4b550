#pragma once

#include <QColor>
#include <QFont>
#include <QDateTime>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vellomar {

// The pieces every side panel shares: the scroll view, the header with its
// one small action button, the rule and the centred empty state.
namespace PanelChrome {

// A button whose face is text on a rounded fill, padded 10 by 6 unless told otherwise.
QPushButton* filledButton(const QString& text, const QFont& font, const QString& textColor,
                          const QString& fillColor, int radius, QWidget* parent, int padX = 10, int padY = 6);
// A 1-pixel line.
QWidget* rule(const QColor& color, QWidget* parent);

// A vertical scroll view without bars (the wheel still scrolls) around a
// transparent column inset by 28 on every side; returns the column's layout.
QScrollArea* scroller(QWidget* parent, QVBoxLayout** column);
// Title on the left, the action button on the right, the rule 12 below.
QPushButton* addHeader(QVBoxLayout* column, const QString& title, const QString& action);
// The same header as a widget of its own, for a list that scrolls it above
// its cards, with the notice line of addNotice() under the rule.
QWidget* header(const QString& title, const QString& action, QPushButton** button, QLabel** notice,
                QWidget* parent);

// "MMM d · HH:mm" in the user's time zone and language.
QString dateText(const QDateTime& date);

// A 44-pixel symbol over a 15-pixel semibold line, centred, inset by 28.
QWidget* emptyState(const QString& symbol, const QString& line, QWidget* parent);

// A line under the header for what the panel's store says about its file; hidden while empty.
QLabel* addNotice(QVBoxLayout* column);
// Shows the store's notice: in the list's notice line, and in place of the
// empty state's own line, which would claim the store is merely empty.
void showNotice(const QString& notice, QLabel* listNotice, QWidget* emptyState, const QString& emptyLine);

}  // namespace PanelChrome
}  // namespace vellomar
