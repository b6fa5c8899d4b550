/*
 * Answers the two requests of a resumable upload and drives curl through the same pair, so both
 * senders can be checked against one byte count. A POST gets a Location header pointing at the
 * fixed session path, and any other method is taken as the upload and answered 201 with an id
 * built from the bytes the server counted. curl() writes a two-request config, runs it, and
 * accepts the run only when curl succeeded and its saved answers hold the id for the expected
 * size.
 */
#include "youtube_reference.h"

#include <QFile>

#include <fstream>

namespace vellomar::bench::youtube_reference {
namespace {

const std::string sessionPath = "/upload/session/bench";
const std::string metadataJson =
    R"({"snippet":{"title":"Bench","description":""},"status":{"privacyStatus":"private"}})";

}  // namespace

// Every method but POST counts as the finished upload, whatever its path; `base` makes the
// Location absolute.
ServedReply answer(const ServedRequest& request, const std::string& base) {
    if (request.method == "POST") {
        return {200, "Location: " + base + sessionPath + "\r\n", "{}"};
    }
    return {201, {}, "{\"id\":\"" + receivedId(request.bodyBytes).toStdString() + "\"}"};
}

// For example, 1024 bytes give "received-1024", so a short upload shows up as a different id.
QString receivedId(std::int64_t size) { return QStringLiteral("received-%1").arg(size); }

Measure curl(const std::string& base, const QString& video, std::int64_t size, const QString& folder) {
    const QString config = folder + QStringLiteral("/youtube-curl.conf");
    {
        std::ofstream file(config.toStdString());
        // Options after "next" start afresh, so the PUT names its own url and headers; the empty
        // "Expect:" keeps curl from waiting for a 100 Continue.
        file << "silent\nshow-error\n"
             << curlOption("url", base + "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status")
             << curlOption("header", "Authorization: Bearer bench-access")
             << curlOption("header", "Content-Type: application/json")
             << curlOption("header", "X-Upload-Content-Type: video/*")
             << curlOption("header", "X-Upload-Content-Length: " + std::to_string(size))
             << curlOption("header", "Expect:") << curlOption("data-binary", metadataJson) << "next\n"
             << curlOption("url", base + sessionPath) << curlOption("upload-file", video.toStdString())
             << curlOption("header", "Content-Type: video/*") << curlOption("header", "Expect:");
    }
    const QString answers = folder + QStringLiteral("/youtube-answers");
    Measure measure = runCurl({"-K", config.toStdString()}, answers);
    QFile answer(answers);
    // The id proves the PUT carried every byte, not only that curl exited well.
    measure.ok = measure.ok && answer.open(QIODevice::ReadOnly) && answer.readAll().contains(receivedId(size).toUtf8());
    return measure;
}

}  // namespace vellomar::bench::youtube_reference
