#pragma once

#include "ui/main_window/text_button.h"

namespace vellomar {

class Scheduler;

// "Copy" that puts a message on the clipboard and reads "Copied!" in green for 1.5 s.
class CopyButton : public TextButton {
    Q_OBJECT
public:
    CopyButton(Scheduler& scheduler, QWidget* parent = nullptr);

    void setMessage(const QString& message) { message_ = message; }
    bool copied() const { return copied_; }

private:
    void copy();
    void setCopied(bool copied);

    Scheduler& scheduler_;
    QString message_;
    bool copied_ = false;
};

}  // namespace vellomar
