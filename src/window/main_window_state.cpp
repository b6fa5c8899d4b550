/*
 * Derives the main window's frame state from ContentView's run, panels, drafts and form, and turns
 * button presses, shortcuts, row clicks and drags into calls on them. The constructor wires every
 * signal it reads to refresh(). refresh() recomputes progress and title, signals each only when it
 * moved, and always emits changed(). Button face, text and symbol are worked out on demand from
 * the batch run. The drag's working state lives in the panels: dragChanged() sets it up on the
 * first step, and dragEnded() saves the order and clears it.
 */
#include "window/main_window_state.h"

#include "core/services/platform_service.h"
#include "core/settings_navigator.h"
#include "window/content_view.h"
#include "window/row_reorder.h"
#include "window/scheduler.h"
#include "window/upload_view_model.h"

#include <algorithm>

namespace vellomar {

namespace {

// How long didDrag stays set after a drag ends; until then setRowSelected() ignores clicks, so the
// release is not taken as a selection.
constexpr std::chrono::milliseconds dragSettle{200};
const QString savedPanel = QStringLiteral("saved");

}  // namespace

MainWindowState::MainWindowState(ContentView& view, Scheduler& scheduler, SettingsNavigator& settings, QObject* parent)
    : QObject(parent), view_(view), scheduler_(scheduler), settings_(settings) {
    // Generic lambda so a sender of any type and any of its signals can be wired to refresh().
    const auto watch = [this](auto* source, auto signal) { connect(source, signal, this, &MainWindowState::refresh); };
    for (PlatformService* service : view.services().all()) {
        watch(service, &PlatformService::progressChanged);
        watch(service, &PlatformService::configuredChanged);
        watch(service, &PlatformService::configuredKnownChanged);
    }
    watch(&view.run(), &BatchRun::isUploadingChanged);
    watch(&view.run(), &BatchRun::uploadResultsChanged);
    watch(&view.run(), &BatchRun::wasCancelledChanged);
    watch(&view.run(), &BatchRun::peakProgressChanged);
    watch(&view.panels(), &WindowPanels::platformDragOrderChanged);
    watch(&view.panels(), &WindowPanels::draggedPlatformChanged);
    watch(&view.panels(), &WindowPanels::dragLiveOffsetYChanged);
    watch(&view, &ContentView::platformPreferencesChanged);
    watch(&view.drafts(), &DraftEditing::draftSavedIndicatorChanged);
    watch(&view.run(), &BatchRun::uploadStartTimeChanged);
    UploadViewModel& form = view.vm();
    watch(&form, &UploadViewModel::selectedPlatformsChanged);
    watch(&form, &UploadViewModel::appLevelErrorChanged);
    watch(&form, &UploadViewModel::videoURLChanged);
    watch(&form, &UploadViewModel::instagramVisibleChanged);
    watch(&form, &UploadViewModel::youtubeVisibleChanged);
    watch(&form, &UploadViewModel::facebookVisibleChanged);
    watch(&form, &UploadViewModel::linkedinVisibleChanged);
    watch(&form, &UploadViewModel::tiktokVisibleChanged);
    // Seeded so refresh() signals only on a real change, not on its first call.
    lastOverall_ = overallProgress();
    lastTitle_ = windowTitle();
}

void MainWindowState::refresh() {
    const int overall = overallProgress();
    if (overall != lastOverall_) {
        lastOverall_ = overall;
        // The run hears of the new value before the views do.
        view_.run().handleOverallProgressChange(overall);
        Q_EMIT overallProgressChanged();
    }
    const QString title = windowTitle();
    if (title != lastTitle_) {
        lastTitle_ = title;
        Q_EMIT windowTitleChanged();
    }
    Q_EMIT changed();
}

// --- Overall progress and title ----------------------------------------------

int MainWindowState::overallProgress() const {
    const QList<Platform>& selected = view_.vm().selectedPlatforms();
    if (selected.isEmpty()) {
        return 0;
    }
    int sum = 0;
    // TikTok is skipped but stays in the divisor below: YouTube uploading at 50, Facebook done and
    // TikTok selected give (50 + 100 + 0) / 3 = 50.
    for (const Platform platform : selected) {
        if (platform == Platform::tiktok) {
            continue;
        }
        const UploadProgress progress = view_.run().progressFor(platform);
        switch (progress.kind()) {
        case UploadProgress::Kind::uploading:
            sum += progress.percent();
            break;
        case UploadProgress::Kind::idle:
            break;
        // Any finished kind, done or not, counts as a full 100.
        default:
            sum += 100;
            break;
        }
    }
    return sum / static_cast<int>(selected.size());
}

QString MainWindowState::windowTitle() const {
    const QString idle = QStringLiteral("Vellomar");
    if (!view_.run().anyUploading()) {
        return idle;
    }
    const int shown = std::max(overallProgress(), view_.run().peakProgress());
    // The peak keeps the title from falling back while the mean dips; below 1% it stays the plain
    // name.
    return shown >= 1 ? QStringLiteral("Uploading\u2026 %1%").arg(shown) : idle;
}

bool MainWindowState::showsOverallBar() const { return view_.run().anyUploading(); }

void MainWindowState::cancelAll() {
    // The selection as it is now; platforms selected later are not considered.
    const QList<Platform> selection = view_.vm().selectedPlatforms();
    for (const Platform platform : selection) {
        if (platform != Platform::tiktok && view_.run().progressFor(platform).isUploading()) {
            view_.run().cancelPlatform(platform);
        }
    }
}

// --- Main and save-draft buttons ---------------------------------------------

bool MainWindowState::allSelectedDone() const {
    const QList<Platform>& selected = view_.vm().selectedPlatforms();
    return std::all_of(selected.begin(), selected.end(), [this](Platform platform) {
        const auto found = view_.run().uploadResults().constFind(platform);
        // TikTok always counts as done; any other platform needs a stored result of kind done.
        return platform == Platform::tiktok ||
               (found != view_.run().uploadResults().constEnd() && found->kind() == UploadProgress::Kind::done);
    });
}

bool MainWindowState::showsFinishedBatch() const {
    if (!view_.run().allDone()) {
        return false;
    }
    const QList<Platform>& selected = view_.vm().selectedPlatforms();
    return std::all_of(selected.begin(), selected.end(), [this](Platform platform) {
        // TikTok never uploads, so it never holds a result.
        return platform == Platform::tiktok || view_.run().uploadResults().contains(platform);
    });
}

MainWindowState::MainButtonFace MainWindowState::mainButtonFace() const {
    // Checked first, so a cancelled run shows its face even when the batch would count as
    // finished.
    if (view_.run().wasCancelled()) {
        return MainButtonFace::cancelled;
    }
    if (!showsFinishedBatch()) {
        return MainButtonFace::idle;
    }
    if (view_.run().allFailed()) {
        return MainButtonFace::failed;
    }
    if (view_.run().partialSuccess()) {
        return MainButtonFace::partial;
    }
    if (allSelectedDone()) {
        return MainButtonFace::success;
    }
    // A finished batch that is neither all failed, partial nor fully done falls back to the idle
    // face.
    return MainButtonFace::idle;
}

QString MainWindowState::mainButtonText() const {
    switch (mainButtonFace()) {
    case MainButtonFace::cancelled:
        return QStringLiteral("Cancelled");
    case MainButtonFace::failed:
        return view_.run().failedDurationLabel();
    case MainButtonFace::partial:
    case MainButtonFace::success:
        return view_.run().uploadDurationLabel();
    case MainButtonFace::idle:
        break;
    }
    return QStringLiteral("Upload");
}

QString MainWindowState::mainButtonSymbol() const {
    // Uses the run's state in its own order: all failed and partial success are checked before
    // cancellation, so a cancelled partial batch gets the exclamation symbol.
    if (!showsFinishedBatch() && !view_.run().wasCancelled()) {
        return QStringLiteral("arrow.up.circle.fill");
    }
    if (view_.run().allFailed()) {
        return QStringLiteral("xmark.circle.fill");
    }
    if (view_.run().partialSuccess()) {
        return QStringLiteral("exclamationmark.circle.fill");
    }
    if (view_.run().wasCancelled()) {
        return QStringLiteral("xmark.circle.fill");
    }
    return QStringLiteral("checkmark.circle.fill");
}

bool MainWindowState::mainButtonEnabled() const {
    // Needs a selection, and is off while the run is uploading.
    return !view_.vm().selectedPlatforms().isEmpty() && !view_.run().isUploading();
}

void MainWindowState::pressMainButton() {
    if (!mainButtonEnabled()) {
        return;
    }
    // A finished face (or "Cancelled" until its revert) only clears; the idle face uploads.
    if (mainButtonFace() != MainButtonFace::idle) {
        view_.run().resetAllPlatformProgress();
        view_.run().clearUploadBatchState();
        return;
    }
    view_.startUpload();
}

void MainWindowState::uploadShortcut() {
    // While the overall bar stands in for the buttons, the shortcut does nothing.
    if (!showsOverallBar()) {
        pressMainButton();
    }
}

bool MainWindowState::saveDraftEnabled() const { return !view_.run().isUploading(); }

QString MainWindowState::saveDraftSymbol() const {
    return view_.drafts().draftSavedIndicator() ? QStringLiteral("bookmark.fill") : QStringLiteral("bookmark");
}

void MainWindowState::pressSaveDraft() {
    if (!saveDraftEnabled()) {
        return;
    }
    // Saves only a form that differs from its start and has platforms; otherwise it shows the
    // saved drafts.
    if (!view_.formIsUnchanged() && !view_.vm().selectedPlatforms().isEmpty()) {
        view_.drafts().saveDraft(false);
        return;
    }
    view_.panels().setShowSidebarMenu(true);
    view_.panels().setActivePanelTag(savedPanel);
}

void MainWindowState::toggleMenu() {
    const bool open = !view_.panels().showSidebarMenu();
    view_.panels().setShowSidebarMenu(open);
    // Closing the menu also clears the panel, so reopening always lands on the saved drafts.
    view_.panels().setActivePanelTag(open ? savedPanel : QString());
}

bool MainWindowState::openFileAllowed() const { return !view_.run().isUploading() && !view_.run().anyUploading(); }

void MainWindowState::openFileShortcut() {
    if (openFileAllowed()) {
        view_.vm().openFilePicker();
    }
}

// --- Platform rows -----------------------------------------------------------

QList<Platform> MainWindowState::rows() const {
    // The drag's working order while one runs, else the visible platforms.
    return view_.panels().platformDragOrder().value_or(view_.visiblePlatforms());
}

bool MainWindowState::rowsLocked() const { return view_.run().isUploading() || view_.run().anyUploading(); }

void MainWindowState::setRowSelected(Platform platform, bool selected) {
    // Ignores clicks during a drag and for dragSettle after it.
    if (view_.panels().draggedPlatform() || view_.panels().didDrag()) {
        return;
    }
    if (!view_.platformIsConfigured(platform)) {
        settings_.open(SettingsNavigator::tabFor(platform));
        return;
    }
    // The batch keeps its own platforms; the selection waits until it ends.
    if (rowsLocked()) {
        return;
    }
    UploadViewModel& form = view_.vm();
    if (!selected) {
        form.removePlatform(platform);
        return;
    }
    form.insertPlatform(platform);
    // Read after the insert, from the run's current progress for that platform.
    const UploadProgress::Kind kind = view_.run().progressFor(platform).kind();
    // A fresh selection never keeps a stale failure or cancellation; a done result stays.
    if (kind == UploadProgress::Kind::failed || kind == UploadProgress::Kind::cancelled) {
        view_.run().resetProgress(platform);
    }
}

void MainWindowState::dragChanged(double startY, double translationY, const QMap<Platform, double>& rowHeights) {
    if (rowsLocked()) {
        return;
    }
    // First step: find the row under the start; a press between rows starts no drag, otherwise the
    // order and starting offset are saved.
    if (!view_.panels().draggedPlatform()) {
        const QList<Platform> start = rows();
        const RowReorder rowsNow(start, rowHeights);
        const int index = rowsNow.rowAt(startY);
        if (index < 0) {
            return;
        }
        view_.panels().setPlatformDragOrder(start);
        view_.panels().setDragOffsetY(translationY);
        view_.panels().setDidDrag(true);
        view_.panels().setDraggedPlatform(start.at(index));
    }
    RowReorder order(*view_.panels().platformDragOrder(), rowHeights);
    const int index = static_cast<int>(order.order().indexOf(*view_.panels().draggedPlatform()));
    // Measured from dragOffsetY, which each swap resets, so a swap starts the next one from zero.
    const double delta = translationY - view_.panels().dragOffsetY();
    // The dragged platform missing from the order gives an unclamped live offset and no swap.
    if (index < 0) {
        view_.panels().setDragLiveOffsetY(delta);
        return;
    }
    // Clamped to the order's min and max offsets for this slot.
    view_.panels().setDragLiveOffsetY(std::clamp(delta, order.minOffset(index), order.maxOffset(index)));
    const int last = static_cast<int>(order.order().size()) - 1;
    int target = index;
    // At most one slot per step, and never past either end.
    if (delta > 0 && delta >= order.thresholdDown(index)) {
        target = std::min(index + 1, last);
    } else if (delta < 0 && -delta >= order.thresholdUp(index)) {
        target = std::max(index - 1, 0);
    }
    if (target == index) {
        return;
    }
    order.move(index, target);
    view_.panels().setPlatformDragOrder(order.order());
    // Measured afresh from the new slot.
    view_.panels().setDragOffsetY(translationY);
    view_.panels().setDragLiveOffsetY(0);
}

void MainWindowState::dragEnded() {
    if (const auto order = view_.panels().platformDragOrder()) {
        // Saved before the working order is cleared below.
        view_.savePlatformOrder(*order);
    }
    // didDrag is cleared later so the release's click is still ignored; the rest is cleared at
    // once.
    scheduler_.schedule(dragSettle, this, [this] { view_.panels().setDidDrag(false); });
    view_.panels().setDraggedPlatform(std::nullopt);
    view_.panels().setPlatformDragOrder(std::nullopt);
    view_.panels().setDragOffsetY(0);
    view_.panels().setDragLiveOffsetY(0);
}

}  // namespace vellomar
