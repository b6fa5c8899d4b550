#pragma once

#include <QWidget>

namespace vellomar {

// Holds one card and draws it up to 14 px below its place and faded while it
// comes in; the card never changes its column's layout while it moves.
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
