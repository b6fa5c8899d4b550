#pragma once

namespace vellomar {

class ContentView;

// Clears the upload form to its starting state: files, texts, errors, the
// tags back to the defaults, the finished platforms' progress, the draft link.
// Keeps the selection, every per-platform option, the default-tag settings and
// the batch results. A platform still uploading keeps its progress: its
// transfer runs on, and showing it idle would offer a second upload over it.
void resetForm(ContentView& view);

}  // namespace vellomar
