#pragma once

#include <QAbstractButton>

namespace vellomar {

// A settings row that switches one option: its label, and the pill switch at
// the trailing end. The whole row flips it; `clicked` reports the user's flips.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

}  // namespace vellomar
