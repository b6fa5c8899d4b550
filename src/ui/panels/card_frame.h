#pragma once

#include <QColor>
#include <QWidget>

namespace vellomar {

// The panels' card: the ink at 15 % on a rounded rectangle of radius 10,
// with a border drawn inside its edge, amber while the card has the keyboard focus.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);

    void setBorder(const QColor& color, double width);
    QColor borderColor() const { return borderColor_; }
    double borderWidth() const { return borderWidth_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor borderColor_;
    double borderWidth_ = 1;
};

// A card's height at `width`: from its layout where the height follows the
// width (wrapping text), else its preferred height.
int heightAtWidth(const QWidget* card, int width);

}  // namespace vellomar
