#pragma once

#include <QWidget>

#include <memory>

class QStackedWidget;

namespace vellomar {

class AnimatedValue;
class ErrorBanner;
class MainWindowState;
class OverallProgressBar;
class PressScaleButton;
class Scheduler;

// The sidebar's foot: the main Upload button and the save-draft button, which
// the overall progress bar replaces while platforms upload, and the error
// banner 6 below them while the window has an error to show.
// It keeps room for the buttons' shadows, PressScaleButton::shadowMargins(),
// around the buttons, and the shadow's bottom room below whatever comes last.
class ActionArea : public QWidget {
    Q_OBJECT
public:
    ActionArea(MainWindowState& state, Scheduler& scheduler, QWidget* parent = nullptr);
    ~ActionArea() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The save-draft symbol shown, and how far it has replaced the one before, 0 to 1.
    const QString& saveSymbol() const { return saveSymbol_; }
    double saveSymbolSwap() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();

    MainWindowState& state_;
    QStackedWidget* stack_;
    QWidget* buttons_;
    PressScaleButton* mainButton_;
    PressScaleButton* saveDraftButton_;
    OverallProgressBar* bar_;
    ErrorBanner* banner_;
    QString saveSymbol_;
    QString previousSaveSymbol_;
    std::unique_ptr<AnimatedValue> saveSymbolSwap_;
};

}  // namespace vellomar
