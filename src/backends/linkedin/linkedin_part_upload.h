#pragma once

#include "backends/linkedin/linkedin_run_context.h"
#include "backends/linkedin/linkedin_upload_plan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellomar {

// Sends the video's parts and the cover photo to the upload addresses of
// LinkedIn's plan. Those addresses take no token and none of the REST headers.
// Parts are streamed from the file at their own offsets, so memory stays
// bounded whatever the part size. Failures are LinkedInError::uploadFailed,
// PrivateTempCopy errors or NetworkError.
class LinkedInPartUpload {
public:
    // `allowPlainHttp`: plain http upload addresses on 127.0.0.1 are accepted
    // (only when the REST host itself is such a test host).
    LinkedInPartUpload(const LinkedInRunContext& context, bool allowPlainHttp)
        : context_(context), allowPlainHttp_(allowPlainHttp) {}

    // One part id per plan entry, in plan order; reports 10 + i × 78 / n before each part.
    QStringList uploadChunks(const QString& filePath, std::int64_t fileSize,
                             const std::vector<UploadInstruction>& instructions) const;
    // Sends a private copy of the cover photo; the copy is gone when this returns.
    void uploadThumbnail(const QString& coverPath, const QString& uploadURL) const;

    // The bytes to send for one entry: its range, cut at the end of the file.
    static std::int64_t readChunkSize(const UploadInstruction& instruction, std::int64_t fileSize, int index, int total,
                                      bool allowPlainHttp);
    static std::optional<QString> partId(const HttpResponse& response);
    static QString normalizeETagValue(const QString& value);
    static bool isValidPartId(const QString& id);
    // The exact address to send to: absent unless it is a well-formed https
    // address (or, with allowPlainHttp, plain http on 127.0.0.1).
    static std::optional<QByteArray> uploadAddress(const QString& text, bool allowPlainHttp);

private:
    QString uploadChunkDirect(const QByteArray& uploadURL, const FileRange& part, int index, int total) const;

    const LinkedInRunContext& context_;
    bool allowPlainHttp_;
};

}  // namespace vellomar
