/*
 * Maps a platform's upload state to the face its sidebar card shows, and that face to what a press
 * on the card does. Both switches list every enumerator and put their fallback after the switch.
 */
#include "window/card_face.h"

namespace vellomar {

CardFace cardFaceOf(const UploadProgress& progress) {
    switch (progress.kind()) {
    case UploadProgress::Kind::uploading:
        return CardFace::uploading;
    case UploadProgress::Kind::done:
        return CardFace::done;
    case UploadProgress::Kind::failed:
        return CardFace::failed;
    case UploadProgress::Kind::cancelled:
        return CardFace::cancelled;
    // Idle leaves the switch, so the idle face is also the answer for any kind not listed.
    case UploadProgress::Kind::idle:
        break;
    }
    return CardFace::idle;
}

CardPress cardPressOn(CardFace face) {
    switch (face) {
    case CardFace::idle:
        return CardPress::toggleSelection;
    case CardFace::uploading:
        return CardPress::cancelUpload;
    case CardFace::failed:
    case CardFace::cancelled:
        return CardPress::resetProgress;
    // A finished card ignores presses; its result is cleared by the batch's delayed revert
    // instead.
    case CardFace::done:
        break;
    }
    return CardPress::nothing;
}

}  // namespace vellomar
