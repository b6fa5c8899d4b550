#pragma once

#include "core/updater/update_release.h"
#include "platform/url_opener.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace vellomar {

class UpdaterController;

// Tells the user what the updater found: a newer release (with a button that
// opens its https page in the browser), and, for a check the user asked for,
// that the version is current or that the check failed. Automatic failures stay silent.
class UpdateNotice : public QObject {
    Q_OBJECT
public:
    // `parentWindow` gives the window to centre on, or none.
    UpdateNotice(UpdaterController& updater, QString currentVersion, UrlOpener openUrl,
                 std::function<QWidget*()> parentWindow, QObject* parent = nullptr);
    ~UpdateNotice() override;

    // The message box showing now, if any (for tests).
    QMessageBox* current() const;

private:
    void showRelease(const UpdateRelease& release);
    void showMessage(const QString& title, const QString& text, bool warning);
    QMessageBox* replaceBox();

    QString currentVersion_;
    UrlOpener openUrl_;
    std::function<QWidget*()> parentWindow_;
    QPointer<QMessageBox> box_;
};

}  // namespace vellomar
