#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

namespace vellomar {

// The keyboard's focus ring: an amber line around the control that has the focus.
namespace focus_ring {

inline constexpr double lineWidth = 1.5;

// Strokes the ring along `ring`, a rounded rectangle with corner `radius`.
void paint(QPainter& painter, const QRectF& ring, double radius);

}  // namespace focus_ring

// A focus ring that reaches past its control's edges. It is a see-through widget
// of its own over the control's parent, so the control keeps the size its layout
// gives it and its neighbours keep their distance; it follows the control's place.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // What the ring goes around, in the control's coordinates, and that shape's corner.
    using Shape = std::function<QRectF()>;

    FocusRing(QWidget& control, Shape shape, double cornerRadius);

    // The control shows or hides its ring: it knows how it got the focus.
    void setShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    // The ring's line, in the control's coordinates.
    QRectF ringRect() const;

    QPointer<QWidget> control_;
    Shape shape_;
    double cornerRadius_;
    bool shown_ = false;
};

}  // namespace vellomar
