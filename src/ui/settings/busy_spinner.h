#pragma once

#include <QTimer>
#include <QWidget>

namespace vellomar {

// The small indeterminate progress indicator shown beside a button while its work runs.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer turn_;
    int angle_ = 0;
};

}  // namespace vellomar
