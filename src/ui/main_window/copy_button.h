#pragma once

#include "ui/look/animated_value.h"
#include "ui/main_window/text_button.h"

namespace vellomar {

class Scheduler;

// "Copy" that puts a message on the clipboard and reads "Copied!" in green for
// 1.5 s; the two labels fade into each other (0.15 s in, 0.2 s back).
class CopyButton : public TextButton {
    Q_OBJECT
public:
    CopyButton(Scheduler& scheduler, QWidget* parent = nullptr);

    void setMessage(const QString& message) { message_ = message; }
    bool copied() const { return copied_; }
    // How far the "Copied!" label has faded in, 0 to 1.
    double copiedLook() const { return copiedLook_.value(); }

    // As wide as the wider label, so the fade does not move the row.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void copy();
    void setCopied(bool copied);

    Scheduler& scheduler_;
    QString message_;
    bool copied_ = false;
    AnimatedValue copiedLook_;
};

}  // namespace vellomar
