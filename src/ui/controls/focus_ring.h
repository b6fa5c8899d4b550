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
// The ring around a shape runs this far outside it, clear of its edge.
inline constexpr double offset = 1.5;

// The control has the focus and its window is being worked by the keyboard: the
// rule the style follows for its own controls, so a window just opened, or
// worked only by the pointer, shows no ring.
bool shown(const QWidget& control);

// The ring around `shape`, a rounded rectangle with corner `radius`, for a
// control with room around its face.
void paintAround(QPainter& painter, const QRectF& shape, double radius);
// The ring along the inside of `bounds`, for a control its face fills.
void paintWithin(QPainter& painter, const QRectF& bounds, double radius);
// A line under `bounds`, for a control that is only its text.
void paintUnderline(QPainter& painter, const QRectF& bounds);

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

    // The control shows its ring as it takes the focus and hides it as it loses it.
    void setShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> control_;
    Shape shape_;
    double cornerRadius_;
    bool shown_ = false;
};

}  // namespace vellomar
