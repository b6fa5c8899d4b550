#pragma once

#include "ui/ui_environment.h"
#include "window/post_links.h"

#include <QWidget>

class QLabel;
class QStackedLayout;
class QScrollArea;

namespace vellomar {

class CardColumn;

// The upload history, newest batch first, one card per batch, with Clear All.
// Each time its list comes on screen it starts the store's repair of old
// Facebook links; rows it rewrites come back through the store.
class HistoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    CardColumn* cards() const { return cards_; }
    bool showsEmptyState() const;
    // "MMM d · HH:mm" in the user's time zone and language.
    static QString dateText(const QDateTime& date);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void listAppeared();
    void confirmClear();

    UiEnvironment environment_;
    PostLinks links_;
    QStackedLayout* pages_;
    QWidget* empty_;
    QLabel* notice_;
    QScrollArea* list_;
    CardColumn* cards_;
};

}  // namespace vellomar
