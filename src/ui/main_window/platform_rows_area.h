#pragma once

#include <QScrollArea>

namespace vellomar {

class MainWindowState;
class PlatformRows;

// Holds the platform rows between the drop zone and the action area. While the
// rows fit they look and act as laid out on their own. Once they outgrow the
// room (failures with their messages, the error banner, TikTok shown) the
// column scrolls, with a slim bar beside the cards as the cue that more lies
// beyond: the card that takes the keyboard focus, and the row being dragged,
// are scrolled into view.
class PlatformRowsArea : public QScrollArea {
    Q_OBJECT
public:
    // The bar's width and its distance from the cards, both in the column's right inset.
    static constexpr int barWidth = 6;
    static constexpr int barGap = 3;

    PlatformRowsArea(MainWindowState& state, PlatformRows* rows, QWidget* parent = nullptr);
    ~PlatformRowsArea() override;

    PlatformRows* rows() const { return rows_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    void followFocus(QWidget* now);
    void followDrag();
    // The card `widget` belongs to, or none.
    QWidget* cardOf(QWidget* widget) const;

    MainWindowState& state_;
    PlatformRows* rows_;
    QMetaObject::Connection focusWatch_;
};

}  // namespace vellomar
