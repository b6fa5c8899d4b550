#pragma once

#include "core/models/upload_metadata.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace vellomar {

// The video resource a YouTube upload session is opened with: which parts it
// carries and their members, built from the form's metadata.
class YouTubeVideoResource {
public:
    // The YouTube category id of a category name; "24" for any name not known.
    static QString categoryId(const QString& category);
    // "snippet,status", plus ",recordingDetails" when a location is given.
    static QByteArray parts(const UploadMetadata& metadata);
    static QJsonObject json(const UploadMetadata& metadata);
};

}  // namespace vellomar
