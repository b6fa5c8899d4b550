#pragma once

#include "platform/url_opener.h"

namespace vellomar {

// The application's browser: only http and https addresses reach the desktop,
// and a call from a worker thread (a backend's sign-in) is carried over to the
// main thread first, where QDesktopServices must run.
UrlOpener desktopBrowserOpener();

bool isBrowserAddress(const QUrl& url);

}  // namespace vellomar
