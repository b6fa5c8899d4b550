#pragma once

#include "core/models/platform.h"
#include "ui/ui_environment.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMessageBox;
class QWidget;

namespace vellomar {

// How the application ends on the user's word: closing the main window (which
// only hides it where a tray keeps the application reachable), Ctrl+Q in the
// main window and the tray's Quit. While uploads run it asks first, "Keep
// Uploading" being the default; "Quit and Cancel" cancels them, so the batch
// records what became of them, and then quits. A signal quits without asking.
class QuitGuard : public QObject {
    Q_OBJECT
public:
    // `exit` ends the application past any open dialog; a signal's quit uses it.
    QuitGuard(
        const UiEnvironment& environment, QWidget& mainWindow, bool hidesToTray,
        std::function<void()> quit = &QCoreApplication::quit,
        std::function<void()> exit = [] { QCoreApplication::exit(0); }, QObject* parent = nullptr);
    ~QuitGuard() override;

    // Quits at once when nothing uploads; otherwise asks.
    void requestQuit();
    // Quits without a question, also while one is open: the running uploads
    // are cancelled first, so the batch records them with what it had.
    void quitWithoutAsking();
    // The platforms uploading now, in the tray's order.
    QList<Platform> runningPlatforms() const;
    // The question on screen, if any.
    QMessageBox* question() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancelUploadsAndQuit();
    void cancelRunningUploads();

    const UiEnvironment environment_;
    QWidget& mainWindow_;
    const bool hidesToTray_;
    const std::function<void()> quit_;
    const std::function<void()> exit_;
    QPointer<QMessageBox> question_;
};

}  // namespace vellomar
