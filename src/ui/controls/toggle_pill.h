#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace vellomar {

// An on/off option drawn as its label with a pill switch at the far end. A
// checkable button: the whole row flips it; read `clicked` for the user's flips.
class TogglePill : public QAbstractButton {
    Q_OBJECT
public:
    explicit TogglePill(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Where the knob is drawn, 0 (off) to 1 (on); moves with a spring after every change.
    double knobPosition() const { return knob_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void moveKnob(bool on);

    double knob_ = 0;
    QVariantAnimation knobAnimation_;
};

}  // namespace vellomar
