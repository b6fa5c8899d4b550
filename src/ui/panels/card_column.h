#pragma once

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace vellomar {

class EntranceSlot;

// A column of cards built as they scroll into view: a first batch, then more
// each time the view nears the end. Cards fade in and rise 14 px in a staggered
// entrance, 70 ms apart, from the ninth card on all 0.56 s after the first.
class CardColumn : public QWidget {
    Q_OBJECT
public:
    // The key a card keeps across refreshes.
    using KeyOf = std::function<qint64(int slot)>;
    // The card of a slot; `current` is the card the same key had, to keep or replace.
    using Builder = std::function<QWidget*(int slot, QWidget* current)>;

    static constexpr int firstBatch = 12;
    static constexpr int laterBatch = 20;

    CardColumn(QScrollArea* scroller, QWidget* parent);

    // Shows `count` cards in slot order. Cards built before are offered to the
    // builder again under their key; new ones appear without the entrance.
    void setCards(int count, KeyOf keyOf, Builder builder);
    // Every built card goes back to hidden and comes in at its delay.
    void playEntrance();

    int count() const { return count_; }
    int builtCount() const { return int(slots_.size()); }
    QWidget* cardAt(int slot) const;
    // How far slot's card has come in, 0 to 1.
    double entranceProgress(int slot) const;

    static std::chrono::milliseconds entranceDelay(int slot);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUpTo(int count);
    void growWhenNearEnd();
    double progressAt(int slot, double elapsedMs) const;

    QScrollArea* scroller_;
    QVBoxLayout* layout_;
    int count_ = 0;
    KeyOf keyOf_;
    Builder builder_;
    QList<EntranceSlot*> slots_;
    QList<qint64> keys_;
    QVariantAnimation entrance_;
};

// Holds one card and moves it down by up to 14 px while it comes in; the card
// never changes the column's layout while it moves.
class EntranceSlot : public QWidget {
    Q_OBJECT
public:
    EntranceSlot(QWidget* card, QWidget* parent);
    QWidget* card() const { return card_; }
    void setProgress(double progress);
    double progress() const { return progress_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* card_;
    double progress_ = 1;
};

}  // namespace vellomar
