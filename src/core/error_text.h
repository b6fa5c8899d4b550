#pragma once

#include <QString>

#include <exception>

namespace vellomar {

// One user-facing sentence for whatever stopped an upload: the error's own text
// when it has one, a fixed sentence for common network failures, else the fallback.
QString sanitisedUploadError(const std::exception& error, const QString& fallback);
QString sanitisedUploadError(const std::exception_ptr& error, const QString& fallback);

namespace UploadFallback {
inline const QString facebook = QStringLiteral("Upload failed. Check your connection and Facebook credentials in Settings.");
inline const QString instagram = QStringLiteral("Upload failed. Check your connection and Instagram credentials in Settings.");
inline const QString linkedIn = QStringLiteral("Upload failed. Check your LinkedIn authentication in Settings.");
inline const QString youTube = QStringLiteral("Upload failed. Check your YouTube authentication in Settings.");
}  // namespace UploadFallback

}  // namespace vellomar
