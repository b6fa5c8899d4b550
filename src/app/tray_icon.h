#pragma once

#include <QObject>

#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace vellomar {

// The icon in the system tray, where the desktop has one: an upload arrow
// while anything uploads, a camera otherwise, with the running percentage in
// its tool tip. Activating it brings the main window forward.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static bool isAvailable();
    // The menu stays owned by the caller.
    explicit TrayIcon(QMenu* menu, QObject* parent = nullptr);
    ~TrayIcon() override;

    // The badge: a percentage while uploading, none otherwise.
    void showProgress(std::optional<int> percent);

    static QString symbolName(bool uploading);
    static QString toolTip(std::optional<int> percent);

Q_SIGNALS:
    void activated();

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    // The icon is drawn again only when the uploading state flips, not on every percent.
    bool showsUploading_ = false;
};

}  // namespace vellomar
