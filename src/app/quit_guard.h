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
// records what became of them, and then quits. A signal's quit does not come here.
class QuitGuard : public QObject {
    Q_OBJECT
public:
    QuitGuard(const UiEnvironment& environment, QWidget& mainWindow, bool hidesToTray,
              std::function<void()> quit = &QCoreApplication::quit, QObject* parent = nullptr);
    ~QuitGuard() override;

    // Quits at once when nothing uploads; otherwise asks.
    void requestQuit();
    // The platforms uploading now, in the tray's order.
    QList<Platform> runningPlatforms() const;
    // "YouTube is still uploading. …", naming every platform in `running`.
    static QString explanation(const QList<Platform>& running);
    // The question on screen, if any.
    QMessageBox* question() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancelUploadsAndQuit();

    const UiEnvironment environment_;
    QWidget& mainWindow_;
    const bool hidesToTray_;
    const std::function<void()> quit_;
    QPointer<QMessageBox> question_;
};

}  // namespace vellomar
