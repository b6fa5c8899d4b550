#pragma once

#include <QStackedWidget>

namespace vellomar {

// A stack whose page changes fade the old page out over the new one (a
// picture of the old page is faded; Qt's stack has no transition of its own).
class CrossFadeStack : public QStackedWidget {
    Q_OBJECT
public:
    CrossFadeStack(int durationMs, QWidget* parent = nullptr);

    void showPage(QWidget* page);
    // Whether a fade is running.
    bool fading() const { return fading_; }

private:
    int durationMs_;
    bool fading_ = false;
};

}  // namespace vellomar
