#pragma once

#include "backends/linkedin/linkedin_rest.h"
#include "backends/linkedin/linkedin_upload_plan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vellomar {

// A video's state as LinkedIn's status query reports it.
struct LinkedInVideoStatus {
    QString status;
    std::optional<QString> processingFailureReason;
};

// The video initialise, finalise and status calls of the REST interface.
// Each throws LinkedInError, JsonDecodingError or NetworkError.
class LinkedInVideoRequests {
public:
    explicit LinkedInVideoRequests(const LinkedInRest& rest) : rest_(rest) {}

    LinkedInUploadPlan initializeUpload(const QString& personURN, std::int64_t fileSize, const QString& token,
                                        bool uploadThumbnail) const;
    void finalizeUpload(const QString& videoURN, const QString& uploadToken, const QStringList& etags,
                        const QString& token) const;
    LinkedInVideoStatus fetchVideoStatus(const QString& videoURN, const QString& token) const;

    // The initialise answer, with or without its "value" wrapper.
    static LinkedInUploadPlan decodeUploadPlan(const QByteArray& body);

private:
    const LinkedInRest& rest_;
};

}  // namespace vellomar
