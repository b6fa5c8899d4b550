#pragma once

#include <QColor>
#include <QFont>
#include <QDateTime>
#include <QString>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vellomar {

class StoreNotice;

// The pieces every side panel shares: the scroll view, the header with its
// one small action button, the rule and the centred empty state.
namespace PanelChrome {

// A button whose face is text on a rounded fill, padded 10 by 6 unless told otherwise.
QPushButton* filledButton(const QString& text, const QFont& font, const QString& textColor, const QString& fillColor,
                          int radius, QWidget* parent, int padX = 10, int padY = 6);
// A 1-pixel line.
QWidget* rule(const QColor& color, QWidget* parent);

// A vertical scroll view without bars (the wheel still scrolls) around a
// transparent column inset by 28 on every side; returns the column's layout.
QScrollArea* scroller(QWidget* parent, QVBoxLayout** column);
// Title on the left, the action button on the right, the rule 12 below.
QPushButton* addHeader(QVBoxLayout* column, const QString& title, const QString& action);
// The same header as a widget of its own, for a list that scrolls it above
// its cards, with the notice of addNotice() under the rule.
QWidget* header(const QString& title, const QString& action, QPushButton** button, StoreNotice** notice,
                QWidget* parent);

// "MMM d · HH:mm" in the user's time zone and language.
QString dateText(const QDateTime& date);

// A 44-pixel symbol over a 15-pixel semibold line, centred, inset by 28, with
// a store notice in place of the line while its store has something to say.
QWidget* emptyState(const QString& symbol, const QString& line, QWidget* parent);

// The store's notice 12 under the header's rule; hidden while empty.
StoreNotice* addNotice(QVBoxLayout* column);
// Shows the store's notice under the list's rule and in the empty state,
// whose own line would claim the store is merely empty and so gives way.
void showNotice(const QString& notice, StoreNotice* listNotice, QWidget* emptyState);

}  // namespace PanelChrome
}  // namespace vellomar
