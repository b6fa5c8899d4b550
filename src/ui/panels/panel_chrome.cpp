/*
 * Factory functions for the panels' shared pieces: a styled filled button, a one-pixel rule, a
 * transparent scroll column, a header with title, button, rule and store notice, a localized date,
 * and a centred empty state. showNotice later finds the empty state's notice, line and symbol by
 * type and object name, so it relies on the children emptyState builds.
 */
#include "ui/panels/panel_chrome.h"

#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/panels/store_notice.h"
#include "ui/panels/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vellomar::PanelChrome {

QPushButton* filledButton(const QString& text, const QFont& font, const QString& textColor, const QString& fillColor,
                          int radius, QWidget* parent, int padX, int padY) {
    auto* button = new QPushButton(text, parent);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // Placeholders fill in arg order: %1 text colour, %2 fill, %3 radius, %4 padX, %5 padY, so the
    // padding reads vertical, then horizontal.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                                         " padding: %5px %4px; }")
                              .arg(textColor, fillColor)
                              .arg(radius)
                              .arg(padX)
                              .arg(padY));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QWidget* rule(const QColor& color, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Its own role: inside a list's viewport a widget would take the viewport's Base.
    line->setBackgroundRole(QPalette::Window);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

QScrollArea* scroller(QWidget* parent, QVBoxLayout** column) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    // Neither the viewport nor the content fills its background, so the panel's own background
    // shows through.
    area->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(area);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(0);
    area->setWidget(content);
    *column = layout;
    return area;
}

QPushButton* addHeader(QVBoxLayout* column, const QString& title, const QString& action) {
    // The column must already belong to a widget, which becomes the parent of the title and
    // button.
    QWidget* owner = column->parentWidget();
    auto* header = new QHBoxLayout();
    auto* titleLabel = plainLabel(title, theme::font(18, QFont::Bold), palette::ink(), owner);
    titleLabel->setObjectName(QStringLiteral("panel_title"));
    titleLabel->setAccessibleName(title);
    header->addWidget(titleLabel);
    header->addStretch(1);
    QPushButton* button =
        filledButton(action, theme::font(12, QFont::Medium), palette::white.hex(), palette::deepBlue.hex(), 7, owner);
    button->setObjectName(QStringLiteral("panel_action"));
    header->addWidget(button);
    column->addLayout(header);
    column->addSpacing(12);
    column->addWidget(rule(palette::paneBlue(), owner));
    return button;
}

QWidget* header(const QString& title, const QString& action, QPushButton** button, StoreNotice** notice,
                QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    *button = addHeader(column, title, action);
    *notice = addNotice(column);
    return widget;
}

QString dateText(const QDateTime& date) {
    // Converted to local time and formatted by the default locale with a fixed month, day and time
    // pattern.
    return QLocale().toString(date.toLocalTime(), QStringLiteral("MMM d · HH:mm"));
}

QWidget* emptyState(const QString& symbol, const QString& line, QWidget* parent) {
    auto* state = new QWidget(parent);
    state->setObjectName(QStringLiteral("empty_state"));
    auto* layout = new QVBoxLayout(state);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(14);
    layout->addStretch(1);
    auto* image = new SymbolView(symbol, 44, palette::mutedInk(), state);
    image->setAccessibleName(line);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    auto* text = plainLabel(line, theme::font(15, QFont::DemiBold), palette::ink(), state);
    text->setObjectName(QStringLiteral("empty_line"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    // The empty page's own notice, the one showNotice finds by type; the list header has a
    // separate one.
    layout->addWidget(new StoreNotice(0, state));
    layout->addStretch(1);
    return state;
}

StoreNotice* addNotice(QVBoxLayout* column) {
    auto* notice = new StoreNotice(12, column->parentWidget());
    column->addWidget(notice);
    return notice;
}

void showNotice(const QString& notice, StoreNotice* listNotice, QWidget* emptyState) {
    listNotice->setNotice(notice);
    // Both notices get the same text, so switching pages keeps it on screen.
    emptyState->findChild<StoreNotice*>()->setNotice(notice);
    QLabel* line = emptyState->findChild<QLabel*>(QStringLiteral("empty_line"));
    // The empty line is hidden whenever there is a notice, leaving the notice to explain the page.
    line->setVisible(notice.isEmpty());
    // The symbol is what a screen reader meets first: it must not claim an empty store either.
    auto* symbol = emptyState->findChild<SymbolView*>(QString(), Qt::FindDirectChildrenOnly);
    symbol->setAccessibleName(notice.isEmpty() ? line->text() : notice);
}

}  // namespace vellomar::PanelChrome
