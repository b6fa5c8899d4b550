#pragma once

#include "core/models/platform.h"
#include "ui/ui_environment.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace vellomar {

class AccountConnection;
class BusySpinner;
class SettingsSection;

// The stored business account id as the Instagram tab shows it: a bullet for
// each character but the last four, or an em dash for none or four and fewer.
QString maskedBusinessAccountId(const std::optional<QString>& stored);

// One account tab of the settings window, the same frame for the four
// platforms: token status, connect, (Instagram's business account), info and
// the danger zone. It draws its service and its AccountConnection.
class AccountTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString tokenStorage = QStringLiteral("System keyring (Secret Service)");
    static inline const QString keyringUnreachable =
        QStringLiteral("The system keyring is locked or not available \u2014 unlock it, then reopen this tab.");

    AccountTab(Platform platform, const UiEnvironment& environment, QWidget* parent = nullptr);

    Platform platform() const { return platform_; }
    AccountConnection& connection() const { return *connection_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildInfo();
    void refresh();

    const Platform platform_;
    const UiEnvironment environment_;
    AccountConnection* connection_;

    QWidget* statusDot_;
    QLabel* status_;
    QPushButton* connectButton_;
    BusySpinner* connectSpinner_;
    QLabel* message_;
    SettingsSection* businessSection_ = nullptr;
    QWidget* businessIdRow_ = nullptr;
    QLabel* businessId_ = nullptr;
    QWidget* findBusinessRow_ = nullptr;
    QPushButton* findBusinessButton_ = nullptr;
    BusySpinner* findBusinessSpinner_ = nullptr;
    SettingsSection* infoSection_;
    QList<QWidget*> connectedInfoRows_;
    QLabel* connectedPage_ = nullptr;
    SettingsSection* dangerSection_;
};

}  // namespace vellomar
