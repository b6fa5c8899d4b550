/*
 * Shows a number through a caller-supplied writer, backed by an animated value that rewrites the
 * text at each step while it counts from the shown figure to a new one.
 */
#include "ui/panels/counting_label.h"

namespace vellomar {
namespace {

// The length and ease of the window's default change animation.
constexpr std::chrono::milliseconds countDuration{350};

}  // namespace

CountingLabel::CountingLabel(Writer write, double figure, const QString& spokenPrefix, QWidget* parent)
    : QLabel(parent), write_(std::move(write)), spokenPrefix_(spokenPrefix), counting_(this, figure) {
    setTextFormat(Qt::PlainText);
    setText(write_(figure));
    setAccessibleName(spokenPrefix_ + text());
    counting_.setOnStep([this](double shown) { setText(write_(shown)); });
}

void CountingLabel::setFigure(double figure) {
    if (figure == counting_.target()) return;
    // The accessible name goes straight to the final figure, while the per-step callback changes
    // only the visible text.
    setAccessibleName(spokenPrefix_ + write_(figure));
    counting_.moveTo(figure, countDuration, QEasingCurve::InOutQuad);
}

}  // namespace vellomar
