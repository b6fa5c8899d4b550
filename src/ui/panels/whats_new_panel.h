#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vellomar {

// The built-in version history and, behind its toggle, the App Hacks tips,
// the two cross-fading when toggled. Made anew each time it is opened, so it
// always opens on the version history.
class WhatsNewPanel : public QWidget {
    Q_OBJECT
public:
    explicit WhatsNewPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    bool showsHacks() const { return showHacks_; }
    void setShowHacks(bool show);

private:
    bool showHacks_ = false;
    QScrollArea* scroller_;
    QLabel* title_;
    QPushButton* toggle_;
    QLabel* version_;
    QWidget* changelog_;
    QWidget* hacks_;
};

}  // namespace vellomar
