#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

class QLabel;
class QStackedLayout;
class QScrollArea;

namespace vellomar {

class CardColumn;

// The saved drafts, newest first: reopen one into the form, delete one at
// once, or delete all after a confirmation. It only reads the store; the
// window's draft actions do the writing.
class SavedDraftsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SavedDraftsPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    CardColumn* cards() const { return cards_; }
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    UiEnvironment environment_;
    QStackedLayout* pages_;
    QWidget* empty_;
    QLabel* notice_;
    QScrollArea* list_;
    CardColumn* cards_;
};

}  // namespace vellomar
