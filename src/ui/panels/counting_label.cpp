#include "ui/panels/counting_label.h"

#include "ui/look/motion.h"

namespace vellomar {
namespace {

// The length and ease of the window's default change animation.
constexpr std::chrono::milliseconds countDuration{350};

}  // namespace

CountingLabel::CountingLabel(Writer write, double figure, const QString& spokenPrefix, QWidget* parent)
    : QLabel(parent), write_(std::move(write)), spokenPrefix_(spokenPrefix), figure_(figure) {
    setTextFormat(Qt::PlainText);
    setText(write_(figure_));
    setAccessibleName(spokenPrefix_ + text());
    connect(&counting_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setText(write_(value.toDouble())); });
}

void CountingLabel::setFigure(double figure) {
    if (figure == figure_) return;
    const double shown = counting_.state() == QAbstractAnimation::Running ? counting_.currentValue().toDouble() : figure_;
    figure_ = figure;
    setAccessibleName(spokenPrefix_ + write_(figure_));
    motion::animate(counting_, shown, figure_, motion::duration(countDuration), QEasingCurve(QEasingCurve::InOutQuad));
}

}  // namespace vellomar
