/*
 * Makes LinkedIn's three video calls — initialise, finalise and status — through a LinkedInRest,
 * and decodes their answers. The plan from `initializeUpload` supplies the URN, upload token and
 * byte ranges that the caller later passes back to `finalizeUpload` and `fetchVideoStatus`. A
 * status outside each call's accepted set becomes a LinkedInError carrying apiErrorBody's text.
 */
#include "backends/linkedin/linkedin_video_requests.h"

#include "core/errors/linkedin_error.h"
#include "platform/json/json_record.h"

#include <QJsonArray>

namespace vellomar {
namespace {

using namespace std::chrono_literals;

LinkedInUploadPlan planFromValue(const JsonRecord& value) {
    LinkedInUploadPlan plan;
    plan.videoURN = value.string(QStringLiteral("video"));
    // A missing upload token becomes an empty string, and finalise sends that empty string as it
    // is.
    plan.uploadToken = value.optionalString(QStringLiteral("uploadToken")).value_or(QString());
    // Instructions keep the answer's order, and each entry needs all three fields.
    for (const JsonRecord& entry : value.objects(QStringLiteral("uploadInstructions"))) {
        plan.instructions.push_back({entry.string(QStringLiteral("uploadUrl")),
                                     entry.integer(QStringLiteral("firstByte")),
                                     entry.integer(QStringLiteral("lastByte"))});
    }
    plan.thumbnailUploadUrl = value.optionalString(QStringLiteral("thumbnailUploadUrl"));
    return plan;
}

}  // namespace

LinkedInUploadPlan LinkedInVideoRequests::decodeUploadPlan(const QByteArray& body) {
    try {
        // Any decoding error in the wrapped reading falls back to the unwrapped one, including a
        // "value" object whose entries are malformed.
        return planFromValue(JsonRecord::parse(body).object(QStringLiteral("value")));
    } catch (const JsonDecodingError&) {
        // LinkedIn also answers without the wrapper; that reading's error is the one reported.
        return planFromValue(JsonRecord::parse(body));
    }
}

LinkedInUploadPlan LinkedInVideoRequests::initializeUpload(const QString& personURN, std::int64_t fileSize,
                                                           const QString& token, bool uploadThumbnail) const {
    const QJsonObject body{{QStringLiteral("initializeUploadRequest"),
                            QJsonObject{{QStringLiteral("owner"), personURN},
                                        {QStringLiteral("fileSizeBytes"), static_cast<qint64>(fileSize)},
                                        {QStringLiteral("uploadCaptions"), false},
                                        {QStringLiteral("uploadThumbnail"), uploadThumbnail}}}};
    const HttpResponse response =
        rest_.send(rest_.jsonRequest(QStringLiteral("/rest/videos?action=initializeUpload"), token, 60s, body));
    const long status = LinkedInRest::statusOf(response);
    // Initialise accepts only 200, while finalise below also accepts 201.
    if (status != 200) {
        throw LinkedInError::uploadInitFailed(LinkedInRest::apiErrorBody(status, response.body));
    }
    return decodeUploadPlan(response.body);
}

void LinkedInVideoRequests::finalizeUpload(const QString& videoURN, const QString& uploadToken,
                                           const QStringList& etags, const QString& token) const {
    const QJsonObject body{{QStringLiteral("finalizeUploadRequest"),
                            QJsonObject{{QStringLiteral("video"), videoURN},
                                        {QStringLiteral("uploadToken"), uploadToken},
                                        {QStringLiteral("uploadedPartIds"), QJsonArray::fromStringList(etags)}}}};
    const HttpResponse response =
        rest_.send(rest_.jsonRequest(QStringLiteral("/rest/videos?action=finalizeUpload"), token, 60s, body));
    const long status = LinkedInRest::statusOf(response);
    if (status != 200 && status != 201) {
        throw LinkedInError::uploadFailed(QStringLiteral("Finalize failed ") +
                                          LinkedInRest::apiErrorBody(status, response.body));
    }
}

LinkedInVideoStatus LinkedInVideoRequests::fetchVideoStatus(const QString& videoURN, const QString& token) const {
    // The URN comes from LinkedIn's answer: only its plain shape may enter the path.
    const auto segment = LinkedInRest::urnPathSegment(videoURN);
    // A URN such as "urn:li:video:a/b" throws here, before any request is sent.
    if (!segment) {
        throw LinkedInError::uploadFailed(QStringLiteral("Invalid video URN."));
    }
    const HttpResponse response =
        rest_.send(rest_.request("GET", QStringLiteral("/rest/videos/") + *segment, token, 30s));
    const long status = LinkedInRest::statusOf(response);
    if (status != 200) {
        throw LinkedInError::uploadFailed(QStringLiteral("Video status check failed ") +
                                          LinkedInRest::apiErrorBody(status, response.body));
    }
    const JsonRecord record = JsonRecord::parse(response.body);
    // A missing processingFailureReason stays absent; the upload run then reports "unknown
    // reason".
    return {record.string(QStringLiteral("status")), record.optionalString(QStringLiteral("processingFailureReason"))};
}

}  // namespace vellomar
