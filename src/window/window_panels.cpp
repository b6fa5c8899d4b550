/*
 * Setters for the main window's panel state. Most hand the field, the new value and a callback
 * that emits that field's own signal to assignIfChanged, through one helper. The per-platform
 * Advanced flag is kept in a set and handled by hand, and its signal names the platform that
 * changed. dragOffsetY and didDrag have inline setters in the header that emit nothing.
 */
#include "window/window_panels.h"

#include "core/observable.h"

namespace vellomar {

namespace {

// changed is a pointer to a member signal, so this one template serves every field of any type;
// (panels->*changed)() calls that signal on the given object.
template <typename T>
void assign(WindowPanels* panels, T& field, T value, void (WindowPanels::*changed)()) {
    assignIfChanged(field, std::move(value), [&] { Q_EMIT(panels->*changed)(); });
}

}  // namespace

void WindowPanels::setShowSidebarMenu(bool value) {
    assign(this, showSidebarMenu_, value, &WindowPanels::showSidebarMenuChanged);
}
void WindowPanels::setActivePanelTag(const QString& value) {
    assign(this, activePanelTag_, value, &WindowPanels::activePanelTagChanged);
}
void WindowPanels::setShowDefaultTagsPopover(bool value) {
    assign(this, showDefaultTagsPopover_, value, &WindowPanels::showDefaultTagsPopoverChanged);
}
void WindowPanels::setShowsAdvanced(Platform platform, bool value) {
    // When the set already agrees with the wanted value nothing happens: showing a shown box or
    // hiding a hidden one emits no signal.
    if (advancedShown_.contains(platform) == value) {
        return;
    }
    if (value) {
        advancedShown_.insert(platform);
    } else {
        advancedShown_.remove(platform);
    }
    Q_EMIT showsAdvancedChanged(platform);
}
void WindowPanels::setOverallBarHovered(bool value) {
    assign(this, overallBarHovered_, value, &WindowPanels::overallBarHoveredChanged);
}
void WindowPanels::setPlatformDragOrder(const std::optional<QList<Platform>>& value) {
    assign(this, platformDragOrder_, value, &WindowPanels::platformDragOrderChanged);
}
void WindowPanels::setDraggedPlatform(const std::optional<Platform>& value) {
    assign(this, draggedPlatform_, value, &WindowPanels::draggedPlatformChanged);
}
void WindowPanels::setDragLiveOffsetY(double value) {
    assign(this, dragLiveOffsetY_, value, &WindowPanels::dragLiveOffsetYChanged);
}

}  // namespace vellomar
