#pragma once

#include "ui/look/animated_value.h"

#include <QAbstractButton>

#include <functional>

namespace vellomar {

// A button that sinks a little and loses some of its shadow while pressed.
// It draws only the shadow and the scale; the face comes from the face
// painter, drawn into the button's rectangle less the room the shadow needs.
// Set its text to what the face says: screen readers read it as its name.
class PressScaleButton : public QAbstractButton {
    Q_OBJECT
public:
    using FacePainter = std::function<void(QPainter& painter, const QRectF& face, const PressScaleButton& button)>;

    explicit PressScaleButton(QWidget* parent = nullptr);

    // Room for the text with some padding, plus the shadow's margins.
    QSize sizeHint() const override;

    void setFacePainter(FacePainter painter);
    // The rounded shape the shadow follows.
    void setCornerRadius(double radius);
    // The room kept around the face for the shadow.
    static QMargins shadowMargins() { return {8, 6, 8, 12}; }

    // 0 released, 1 pressed; animated with a spring.
    double pressAmount() const { return press_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animatePress(bool pressed);

    FacePainter facePainter_;
    double cornerRadius_ = 8;
    AnimatedValue press_;
};

// A place in a layout for a PressScaleButton's face. The button, a sibling of
// the slot, is kept over it with its shadow's room around it, so its face
// lines up with the widgets the layout puts beside the slot.
class FaceSlot : public QWidget {
    Q_OBJECT
public:
    FaceSlot(PressScaleButton* button, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    PressScaleButton* button_;
};

}  // namespace vellomar
