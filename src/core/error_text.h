#pragma once

#include <QString>

#include <exception>

namespace vellomar {

// Every error text made for the user, the stores or a log comes from here, and
// no credential survives in it (a server may repeat the request in its answer).

// One user-facing sentence for whatever stopped an upload: the error's own text
// when it has one, a fixed sentence for common network failures, else the fallback.
QString sanitisedUploadError(const std::exception& error, const QString& fallback);
QString sanitisedUploadError(const std::exception_ptr& error, const QString& fallback);

// The error's own description, as an upload's raw error keeps it.
QString rawErrorText(const std::exception& error);

namespace UploadFallback {
inline const QString facebook =
    QStringLiteral("Upload failed. Check your connection and Facebook credentials in Settings.");
inline const QString instagram =
    QStringLiteral("Upload failed. Check your connection and Instagram credentials in Settings.");
inline const QString linkedIn = QStringLiteral("Upload failed. Check your LinkedIn authentication in Settings.");
inline const QString youTube = QStringLiteral("Upload failed. Check your YouTube authentication in Settings.");
}  // namespace UploadFallback

}  // namespace vellomar
