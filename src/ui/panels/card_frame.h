#pragma once

#include <QColor>
#include <QWidget>

namespace vellomar {

// The panels' card: "#0a2a35" at 15 % on a rounded rectangle of radius 10,
// with a border drawn inside its edge.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);

    void setBorder(const QColor& color, double width);
    QColor borderColor() const { return borderColor_; }
    double borderWidth() const { return borderWidth_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor_;
    double borderWidth_ = 1;
};

}  // namespace vellomar
