#pragma once

#include "core/models/upload_progress.h"

namespace vellomar {

// What a platform's sidebar card shows: its switch while idle, else the state
// of its upload.
enum class CardFace { idle, uploading, done, failed, cancelled };

// What a press on the card asks for, by the face it shows.
enum class CardPress { toggleSelection, cancelUpload, resetProgress, nothing };

CardFace cardFaceOf(const UploadProgress& progress);
// Idle toggles the selection, uploading cancels, a failed or cancelled result
// is cleared back to idle; a finished upload stays as it is.
CardPress cardPressOn(CardFace face);

}  // namespace vellomar
