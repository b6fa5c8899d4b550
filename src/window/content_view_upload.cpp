// The upload action and the selection upkeep of the main window.

#include "core/background_call.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "window/content_view.h"
#include "window/form_text.h"
#include "window/upload_view_model.h"

#include <QFileInfo>

namespace vellomar {

namespace {

const QString videoGone = QStringLiteral("The video file could not be found \u2014 it may have been moved or deleted.");

}  // namespace

void ContentView::startUpload() {
    if (run_->isUploading()) {
        return;
    }
    const std::optional<QUrl> video = vm_->videoURL();
    if (!video) {
        setShowVideoError(true);
        return;
    }
    const bool needsTitle = vm_->isSelected(Platform::youtube) || vm_->isSelected(Platform::facebook);
    const bool needsCaption = vm_->isSelected(Platform::instagram) || vm_->isSelected(Platform::facebook);
    setShowTitleError(needsTitle && form_text::trimSpacesAndTabs(vm_->title()).isEmpty());
    setShowCaptionError(needsCaption && form_text::trimSpacesAndTabs(vm_->caption()).isEmpty());
    if (showTitleError_ || showCaptionError_) {
        setFocusedField(showTitleError_ ? FormField::title : FormField::caption);
        return;
    }
    vm_->setAppLevelError(std::nullopt);
    if (!QFileInfo::exists(video->toLocalFile())) {
        vm_->setAppLevelError(videoGone);
        return;
    }

    // The dispatch goes to the selection as it stands now, whatever changes meanwhile.
    const QList<Platform> selection = vm_->selectedPlatforms();
    run_->openDispatch(selection, drafts_->currentDraftID());
    const UploadMetadata metadata = vm_->buildMetadata();
    if (selection.contains(Platform::instagram)) {
        services_.instagram->upload(*video, metadata.caption, metadata.shareToFeed, metadata.coverURL);
    }
    if (selection.contains(Platform::youtube)) {
        services_.youtube->upload(*video, metadata);
    }
    if (selection.contains(Platform::facebook)) {
        services_.facebook->upload(*video, metadata.caption, metadata.title, vm_->facebookPostToFeed(),
                                   metadata.coverURL);
    }
    if (selection.contains(Platform::linkedin)) {
        services_.linkedin->upload(*video, metadata.title, metadata.caption, metadata.linkedinVisibility,
                                   metadata.linkedinDisableResharing, metadata.coverURL);
    }
    run_->closeDispatch();
}

QFuture<void> ContentView::deselectUnconfiguredPlatforms() {
    // One refresh after another; the flags are read only after the last one.
    const QFuture<void> facebookDone = services_.facebook->refreshConfigured();
    const QFuture<void> instagramDone =
        continueOn(this, facebookDone, [this](QFuture<void>) { return services_.instagram->refreshConfigured(); });
    const QFuture<void> linkedinDone =
        continueOn(this, instagramDone, [this](QFuture<void>) { return services_.linkedin->refreshConfigured(); });
    return continueOn(this, linkedinDone, [this](QFuture<void>) {
        const bool instagramConnected = services_.instagram->configured();
        const bool facebookConnected = services_.facebook->configured();
        const bool linkedinConnected = services_.linkedin->configured();
        // Each removal is its own change of the selection, made even when the platform is absent.
        if (!instagramConnected) {
            vm_->removePlatform(Platform::instagram);
        }
        if (!facebookConnected) {
            vm_->removePlatform(Platform::facebook);
        }
        if (!linkedinConnected) {
            vm_->removePlatform(Platform::linkedin);
        }
        vm_->removePlatform(Platform::tiktok);
    });
}

}  // namespace vellomar
