/*
 * Merges the form snapshot taken at dispatch with an upload outcome into a single history record.
 */
#include "window/upload_batch.h"

namespace vellomar {

UploadEvent finishedBatchEvent(const UploadEvent& dispatched, const UploadEvent& outcome) {
    // Everything the form sent is kept from dispatched. Only the date, the four links, the failed
    // and cancelled lists and the four error texts come from outcome.
    UploadEvent event = dispatched;
    event.date = outcome.date;
    event.youtubeURL = outcome.youtubeURL;
    event.instagramURL = outcome.instagramURL;
    event.facebookURL = outcome.facebookURL;
    event.linkedinURL = outcome.linkedinURL;
    event.failedPlatforms = outcome.failedPlatforms;
    event.cancelledPlatforms = outcome.cancelledPlatforms;
    event.instagramError = outcome.instagramError;
    event.youtubeError = outcome.youtubeError;
    event.facebookError = outcome.facebookError;
    event.linkedinError = outcome.linkedinError;
    return event;
}

}  // namespace vellomar
