#pragma once

#include "ui/look/animated_value.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class QAccessibleInterface;

namespace vellomar {

class FocusRing;

// An on/off option drawn as its label with a pill switch at the far end. A
// checkable button: the whole row flips it, Space too while it has the focus,
// and a screen reader's Toggle or Press. Act on `toggled`, which every one of
// those emits (`clicked` misses the accessible Toggle), and fill it from the
// model under a QSignalBlocker. Screen readers get the label as its name and
// the on/off state as its checked state.
class TogglePill : public QAbstractButton {
    Q_OBJECT
public:
    explicit TogglePill(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the knob is drawn, 0 (off) to 1 (on); moves with a spring after every change.
    double knobPosition() const { return knob_.value(); }
    // The label's colour, the pill ink unless a darker ground needs another.
    void setLabelColor(const QColor& color);
    QColor labelColor() const { return labelColor_; }

    // A pill's screen-reader interface: a check box named by its label.
    // `installAccessibleRoles` installs it with the window's other interfaces.
    static QAccessibleInterface* accessibleInterface(const QString& className, QObject* object);

    static constexpr int labelPixelSize = 13;
    // The room between the label and the pill.
    static constexpr int spacing = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Every change of the on/off state, also under a signal blocker, moves the knob.
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void moveKnob(bool on);
    QRectF capsule() const;

    AnimatedValue knob_{this};
    QColor labelColor_;
    // Made at the first keyboard focus, when the pill has its place among its neighbours.
    QPointer<FocusRing> ring_;
};

}  // namespace vellomar
