#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vellomar {

// The built-in version history and, behind its toggle, the App Hacks tips.
// Always opens on the version history.
class WhatsNewPanel : public QWidget {
    Q_OBJECT
public:
    explicit WhatsNewPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    bool showsHacks() const { return showHacks_; }
    void setShowHacks(bool show);

private:
    bool showHacks_ = false;
    QLabel* title_;
    QPushButton* toggle_;
    QLabel* version_;
    QWidget* changelog_;
    QWidget* hacks_;
};

}  // namespace vellomar
