#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

namespace vellomar {

class ClampedLabel;
class CopyButton;
class Scheduler;

// The window's error: up to two lines of red text and Copy beside them, which
// copies the whole text. Hidden while there is no error. Named `name`, its text
// and Copy `name`_text and `name`_copy.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    ErrorBanner(const QString& name, Scheduler& scheduler, const QMargins& margins, QWidget* parent = nullptr);

    // Shows `error`, or hides without one; true when what shows changed.
    bool follow(const std::optional<QString>& error);

private:
    ClampedLabel* text_;
    CopyButton* copy_;
};

}  // namespace vellomar
