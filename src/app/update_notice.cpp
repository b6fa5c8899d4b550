/*
 * Turns the updater's signals into one message box at a time: a release offer, an up-to-date note,
 * or a failure warning for checks the user started. Every show goes through replaceBox, which
 * deletes any open box before it builds the next, so a later result replaces an earlier one
 * instead of stacking. Boxes delete themselves on close, and box_ is a QPointer, so it reads null
 * once that has happened.
 */
#include "app/update_notice.h"

#include "core/updater/updater_controller.h"

#include <QMessageBox>
#include <QPushButton>

namespace vellomar {

UpdateNotice::UpdateNotice(UpdaterController& updater, QString currentVersion, UrlOpener openUrl,
                           std::function<QWidget*()> parentWindow, QObject* parent)
    : QObject(parent),
      currentVersion_(std::move(currentVersion)),
      openUrl_(std::move(openUrl)),
      parentWindow_(std::move(parentWindow)) {
    // The boolean argument is ignored, so a found release is shown on every emission.
    connect(&updater, &UpdaterController::updateAvailable, this,
            [this](const UpdateRelease& release, bool) { showRelease(release); });
    connect(&updater, &UpdaterController::upToDate, this, [this] {
        showMessage(QStringLiteral("You’re up to date"),
                    QStringLiteral("Vellomar %1 is the newest version available.").arg(currentVersion_), false);
    });
    connect(&updater, &UpdaterController::checkFailed, this, [this](const QString& message, bool userInitiated) {
        // Failures of checks the user did not start end here without any message.
        if (userInitiated) {
            showMessage(QStringLiteral("Could not check for updates"), message, true);
        }
    });
}

// A box that already closed itself has left box_ null, and deleting null does nothing.
UpdateNotice::~UpdateNotice() { delete box_.data(); }

QMessageBox* UpdateNotice::current() const { return box_.data(); }

QMessageBox* UpdateNotice::replaceBox() {
    delete box_.data();
    // With no callback the box has no parent and stands as its own window.
    QWidget* parent = parentWindow_ ? parentWindow_() : nullptr;
    box_ = new QMessageBox(parent);
    box_->setObjectName(QStringLiteral("update_notice"));
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->setWindowTitle(QStringLiteral("Software Update"));
    // Plain text keeps version strings and error messages from being read as rich text.
    box_->setTextFormat(Qt::PlainText);
    return box_;
}

void UpdateNotice::showRelease(const UpdateRelease& release) {
    QMessageBox* box = replaceBox();
    box->setIcon(QMessageBox::Information);
    box->setText(QStringLiteral("A new version of Vellomar is available"));
    box->setInformativeText(
        QStringLiteral("Vellomar %1 is available — you have %2.").arg(release.version, currentVersion_));
    // The notes come from outside: the details pane shows them as plain text.
    if (!release.notes.trimmed().isEmpty()) {
        box->setDetailedText(release.notes.trimmed());
    }
    QPushButton* view = box->addButton(QStringLiteral("View Release"), QMessageBox::AcceptRole);
    view->setObjectName(QStringLiteral("view_release"));
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("later"));
    box->setDefaultButton(view);
    // The URL is copied, because the lambda outlives the `release` reference.
    const QUrl page = release.page;
    connect(view, &QPushButton::clicked, this, [this, page] {
        // The feed was checked for https; the browser gets the page, nothing is downloaded here.
        if (openUrl_ && page.scheme() == QStringLiteral("https")) {
            openUrl_(page);
        }
    });
    // open() returns at once, so the updater's signal handler is not held up while the box is
    // shown.
    box->open();
}

void UpdateNotice::showMessage(const QString& title, const QString& text, bool warning) {
    QMessageBox* box = replaceBox();
    box->setIcon(warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setText(title);
    box->setInformativeText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

}  // namespace vellomar
