#pragma once

#include <QUrl>

#include <functional>

namespace vellomar {

// Opens an address in the user's browser; false when nothing could open it.
// The application passes one over QDesktopServices; tests pass a scripted browser.
using UrlOpener = std::function<bool(const QUrl& url)>;

// Hands the address to the desktop's xdg-open, as its own process; for code
// below the widgets that has no QDesktopServices.
UrlOpener desktopUrlOpener();

}  // namespace vellomar
