#pragma once

#include "ui/look/animated_value.h"

#include <QLabel>

#include <functional>

namespace vellomar {

// A figure that counts from what it showed to its new value when it changes,
// written out at every step the way its row writes it. Plain text; its
// accessible name is `spokenPrefix` and the figure it counts to.
class CountingLabel : public QLabel {
    Q_OBJECT
public:
    using Writer = std::function<QString(double figure)>;

    CountingLabel(Writer write, double figure, const QString& spokenPrefix, QWidget* parent = nullptr);

    double figure() const { return counting_.target(); }
    // Counts to `figure`, or shows it at once with no time to count.
    void setFigure(double figure);
    // The count in progress; for tests.
    QVariantAnimation& counting() { return counting_.animation(); }

private:
    Writer write_;
    QString spokenPrefix_;
    AnimatedValue counting_;
};

}  // namespace vellomar
