/*
 * Routes the ways out of the main window through requestQuit(). An event filter turns the window's
 * Close into a hide or a quit request, and a Ctrl+Q shortcut on the window calls it too. Running
 * uploads are found from each platform's progress. With none it quits at once; otherwise it opens
 * one confirmation whose accept cancels them before quitting.
 */
#include "app/quit_guard.h"

#include "core/services/platform_service.h"
#include "ui/panels/panel_confirmation.h"
#include "window/content_view.h"
#include "window/quit_question.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

namespace vellomar {

QuitGuard::QuitGuard(const UiEnvironment& environment, QWidget& mainWindow, bool hidesToTray,
                     std::function<void()> quit, std::function<void()> exit, QObject* parent)
    : QObject(parent),
      environment_(environment),
      mainWindow_(mainWindow),
      hidesToTray_(hidesToTray),
      quit_(std::move(quit)),
      exit_(std::move(exit)) {
    mainWindow_.installEventFilter(this);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &mainWindow_);
    shortcut->setObjectName(QStringLiteral("quit_shortcut"));
    connect(shortcut, &QShortcut::activated, this, &QuitGuard::requestQuit);
}

// An open question is deleted with the guard, since its accept callback uses this object.
QuitGuard::~QuitGuard() {
    mainWindow_.removeEventFilter(this);
    delete question_.data();
}

QMessageBox* QuitGuard::question() const { return question_.data(); }

QList<Platform> QuitGuard::runningPlatforms() const {
    return QuitQuestion::runningPlatforms(
        [this](Platform platform) { return environment_.services.progressOf(platform); });
}

void QuitGuard::requestQuit() {
    const QList<Platform> running = runningPlatforms();
    if (running.isEmpty()) {
        quit_();
        return;
    }
    // The question belongs to the window whose uploads it is about.
    if (!mainWindow_.isVisible() && environment_.showMainWindow) {
        environment_.showMainWindow();
    }
    // A second request while the question is open brings the same one forward instead of stacking
    // another.
    if (question_) {
        question_->raise();
        question_->activateWindow();
        return;
    }
    question_ = PanelConfirmation::ask(
        &mainWindow_, QStringLiteral("Uploads are still running"), QuitQuestion::explanation(running),
        QStringLiteral("Quit and Cancel"), [this] { cancelUploadsAndQuit(); }, QStringLiteral("Keep Uploading"));
    question_->setObjectName(QStringLiteral("quit_question"));
}

void QuitGuard::cancelUploadsAndQuit() {
    cancelRunningUploads();
    quit_();
}

void QuitGuard::quitWithoutAsking() {
    // The open question is removed first, so its accept callback cannot run after the uploads are
    // cancelled here.
    delete question_.data();
    cancelRunningUploads();
    exit_();
}

void QuitGuard::cancelRunningUploads() {
    // Cancelling reports each platform as cancelled at once, and the batch records its outcome before the quit.
    for (const Platform platform : runningPlatforms()) {
        environment_.view->run().cancelPlatform(platform);
    }
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &mainWindow_ && event->type() == QEvent::Close) {
        // Ignoring the event keeps the window from closing, and returning true stops the window
        // from seeing it at all.
        event->ignore();
        if (hidesToTray_) {
            // The tray keeps the application reachable; uploads go on.
            mainWindow_.hide();
        } else {
            requestQuit();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vellomar
