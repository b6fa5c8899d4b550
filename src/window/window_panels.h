#pragma once

#include "core/models/platform.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace vellomar {

// What the main window has open, expanded, hovered or dragged: the side menu
// and its panel, the default-tags popover, each platform's Advanced box, the
// overall bar's hover and a platform row being dragged. Plain state the
// widgets bind to. Main thread only.
class WindowPanels : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool showSidebarMenu() const { return showSidebarMenu_; }
    void setShowSidebarMenu(bool value);
    // "saved", "stats", "history", "whatsnew", or empty for none.
    const QString& activePanelTag() const { return activePanelTag_; }
    void setActivePanelTag(const QString& value);
    bool showDefaultTagsPopover() const { return showDefaultTagsPopover_; }
    void setShowDefaultTagsPopover(bool value);
    // Whether the platform's Advanced box is expanded.
    bool showsAdvanced(Platform platform) const { return advancedShown_.contains(platform); }
    void setShowsAdvanced(Platform platform, bool value);
    bool overallBarHovered() const { return overallBarHovered_; }
    void setOverallBarHovered(bool value);

    const std::optional<QList<Platform>>& platformDragOrder() const { return platformDragOrder_; }
    void setPlatformDragOrder(const std::optional<QList<Platform>>& value);
    const std::optional<Platform>& draggedPlatform() const { return draggedPlatform_; }
    void setDraggedPlatform(const std::optional<Platform>& value);
    double dragOffsetY() const { return dragOffsetY_; }
    void setDragOffsetY(double value) { dragOffsetY_ = value; }
    double dragLiveOffsetY() const { return dragLiveOffsetY_; }
    void setDragLiveOffsetY(double value);
    bool didDrag() const { return didDrag_; }
    void setDidDrag(bool value) { didDrag_ = value; }

Q_SIGNALS:
    void showSidebarMenuChanged();
    void activePanelTagChanged();
    void showDefaultTagsPopoverChanged();
    void showsAdvancedChanged(Platform platform);
    void overallBarHoveredChanged();
    void platformDragOrderChanged();
    void draggedPlatformChanged();
    void dragLiveOffsetYChanged();

private:
    bool showSidebarMenu_ = false;
    QString activePanelTag_;
    bool showDefaultTagsPopover_ = false;
    QSet<Platform> advancedShown_;
    bool overallBarHovered_ = false;
    std::optional<QList<Platform>> platformDragOrder_;
    std::optional<Platform> draggedPlatform_;
    double dragOffsetY_ = 0;
    double dragLiveOffsetY_ = 0;
    bool didDrag_ = false;
};

}  // namespace vellomar
