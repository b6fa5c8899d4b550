#pragma once

#include "ui/ui_environment.h"

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QScrollArea;
class QVBoxLayout;

namespace vellomar {

class EntranceSlot;
class StoreNotice;

// The statistics of the upload history: an empty state until the third
// platform upload, then cards of figures, with a Reset that erases the history.
class StatsPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatsPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void playEntrance();

    UiEnvironment environment_;
    QStackedLayout* pages_;
    QWidget* empty_;
    QLabel* recorded_;
    StoreNotice* notice_;
    QScrollArea* list_;
    QVBoxLayout* cardsLayout_;
    QList<EntranceSlot*> cards_;
    QVariantAnimation entrance_;
};

}  // namespace vellomar
