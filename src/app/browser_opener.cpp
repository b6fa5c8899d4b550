/*
 * Lets only http and https addresses that have a host reach the desktop, and carries each call
 * over to the application's main thread.
 */
#include "app/browser_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QThread>

namespace vellomar {

// The scheme is compared in lower case, so "HTTPS" passes; a mailto address fails.
bool isBrowserAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("https") || scheme == QStringLiteral("http"));
}

UrlOpener desktopBrowserOpener() {
    return [](const QUrl& url) {
        if (!isBrowserAddress(url)) {
            return false;
        }
        QCoreApplication* application = QCoreApplication::instance();
        // With no application object, nothing opens and false is returned.
        if (!application) {
            return false;
        }
        // From another thread, true means only that the call was queued, not that a browser
        // opened.
        if (QThread::currentThread() == application->thread()) {
            return QDesktopServices::openUrl(url);
        }
        // Queued, never blocking: a backend thread must not wait on the main thread.
        return QMetaObject::invokeMethod(
            application, [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
    };
}

}  // namespace vellomar
