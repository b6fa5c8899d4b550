/*
 * Keeps the tray icon's symbol and tool tip in step with upload progress. The constructor builds
 * the QSystemTrayIcon, hangs the caller's menu on it and turns clicks into activated(); after
 * that, each progress value goes through showProgress.
 */
#include "app/tray_icon.h"

#include "app/dock_badge.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"

#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace vellomar {
namespace {

// Uses the yellow-tinted symbol when the symbol set has it; otherwise it paints a 26-pixel disc
// inset 3 pixels in a transparent 32-pixel square (3 + 26 + 3 = 32), so the disc sits centred.
QIcon iconFor(bool uploading) {
    const QString name = TrayIcon::symbolName(uploading);
    if (symbols::has(name)) {
        return symbols::icon(name, palette::yellow());
    }
    // A plain brand-coloured disc until the symbol exists, so the tray never shows an empty slot.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::yellow());
    painter.drawEllipse(QRectF(3, 3, 26, 26));
    return QIcon(pixmap);
}

}  // namespace

bool TrayIcon::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

TrayIcon::TrayIcon(QMenu* menu, QObject* parent) : QObject(parent), icon_(std::make_unique<QSystemTrayIcon>()) {
    icon_->setIcon(iconFor(false));
    icon_->setToolTip(toolTip(std::nullopt));
    icon_->setContextMenu(menu);
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a single click or a double click counts; other reasons, such as the context-menu
        // request, are left to Qt.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            Q_EMIT activated();
        }
    });
    icon_->show();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::showProgress(std::optional<int> percent) {
    // For example, 40 then 55 leaves the arrow in place and only rewrites the tool tip, while
    // nullopt after 55 switches back to the camera.
    if (percent.has_value() != showsUploading_) {
        showsUploading_ = percent.has_value();
        icon_->setIcon(iconFor(showsUploading_));
    }
    icon_->setToolTip(toolTip(percent));
}

QString TrayIcon::symbolName(bool uploading) {
    return uploading ? QStringLiteral("arrow.up.circle.fill") : QStringLiteral("camera.on.rectangle.fill");
}

QString TrayIcon::toolTip(std::optional<int> percent) {
    // The percentage wording comes from DockBadge::label; without a percent the tip is just the
    // name.
    return percent ? QStringLiteral("Vellomar — uploading ") + DockBadge::label(percent) : QStringLiteral("Vellomar");
}

}  // namespace vellomar
