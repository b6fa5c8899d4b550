/*
 * Clears the form through the view's setters field by field, then unlinks the current draft.
 */
#include "window/form_reset.h"

#include "core/services/platform_service.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

namespace vellomar {

void resetForm(ContentView& view) {
    UploadViewModel& form = view.vm();
    form.setVideoURL(std::nullopt);
    form.setTitle(QString());
    form.setCaption(QString());
    form.setDescription(QString());
    form.setTagsManuallyEdited(false);
    // Set here: the default-tag sync does nothing while the defaults are off.
    form.setTags(form.defaultTagsEnabled() ? form.defaultTags().join(QStringLiteral(", ")) : QString());
    form.setCoverURL(std::nullopt);
    form.setAppLevelError(std::nullopt);
    view.setShowTitleError(false);
    view.setShowCaptionError(false);
    view.setShowVideoError(false);
    for (PlatformService* service : view.services().all()) {
        // Only services that are not uploading go back to idle.
        if (!service->progress().isUploading()) service->setProgress(UploadProgress::idle());
    }
    // When this changes the id, DraftEditing's currentDraftIDChanged handler also turns the saved
    // mark off.
    view.drafts().setCurrentDraftID(std::nullopt);
}

}  // namespace vellomar
