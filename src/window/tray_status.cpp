/*
 * Builds one tray-menu line per platform: the platform's display name, an em dash, and then a word
 * or a percentage for the upload state.
 */
#include "window/tray_status.h"

namespace vellomar {

QString trayStatusText(Platform platform, const UploadProgress& progress) {
    QString state;
    switch (progress.kind()) {
    case UploadProgress::Kind::uploading:
        // While uploading, the state is the percentage as a number followed by a percent sign: 42
        // gives "42%".
        state = QString::number(progress.percent()) + QLatin1Char('%');
        break;
    case UploadProgress::Kind::done:
        state = QStringLiteral("Done");
        break;
    case UploadProgress::Kind::failed:
        state = QStringLiteral("Failed");
        break;
    case UploadProgress::Kind::idle:
        state = QStringLiteral("Idle");
        break;
    case UploadProgress::Kind::cancelled:
        state = QStringLiteral("Cancelled");
        break;
    }
    return displayName(platform) + QStringLiteral(" \u2014 ") + state;
}

}  // namespace vellomar
