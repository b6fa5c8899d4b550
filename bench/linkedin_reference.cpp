/*
 * Answers a local bench server's requests with fixed replies shaped like the LinkedIn REST video
 * upload, and builds and times a curl run of the same request sequence. `answerFor` binds the file
 * size into a handler that `answer` fills. The initialize reply lists 4 MiB byte ranges whose
 * upload URLs come from `partPath`, the same paths `prepare` writes into curl's config for each
 * part file. `prepare` must run first, writing the config into `folder`. `curl` then runs that
 * config while a private copy of the video exists, timing the copy, the transfer and the copy's
 * removal together.
 */
#include "linkedin_reference.h"

#include "platform/private_temp_copy.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace vellomar::bench::linkedin_reference {
namespace {

// The part size is shared by the initialize reply's ranges and the part files cut in `prepare`, so
// part i's range and file cover the same bytes.
constexpr std::int64_t partBytes = 4 * mebibyte;

std::string partPath(std::int64_t index) { return "/upload/part/" + std::to_string(index); }

ServedReply answer(const ServedRequest& request, const std::string& base, std::int64_t fileSize) {
    const std::string& target = request.target;
    if (request.method == "PUT") {
        // Every part PUT, whatever its path, gets the same fixed ETag header and no body.
        return {200, "ETag: \"0123456789abcdef0123456789abcdef\"\r\n", {}};
    }
    if (request.method == "POST" && target.find("action=initializeUpload") != std::string::npos) {
        std::string instructions;
        // For a 10 MiB file this gives three ranges: 0–4194303, 4194304–8388607 and
        // 8388608–10485759, the last clipped to the file size by std::min. A zero-byte file gives
        // an empty list.
        for (std::int64_t first = 0, i = 0; first < fileSize; first += partBytes, ++i) {
            instructions += std::string(i ? "," : "") + "{\"uploadUrl\":\"" + base + partPath(i) +
                            "\",\"firstByte\":" + std::to_string(first) +
                            ",\"lastByte\":" + std::to_string(std::min(first + partBytes, fileSize) - 1) + "}";
        }
        return {200, {}, "{\"value\":{\"video\":\"urn:li:video:B1\",\"uploadInstructions\":[" + instructions + "]}}"};
    }
    // rfind(prefix, 0) == 0 tests that the target starts with the prefix.
    if (request.method == "POST" && target.rfind("/rest/posts", 0) == 0) {
        return {201, "X-RestLi-Id: urn:li:share:1\r\n", {}};
    }
    if (request.method == "GET" && target.rfind("/rest/videos/", 0) == 0) {
        return {200, {}, R"({"status":"AVAILABLE"})"};
    }
    if (request.method == "GET" && target.rfind("/rest/posts/", 0) == 0) {
        return {200, {}, R"({"id":"urn:li:share:1","lifecycleState":"PUBLISHED","publishedAt":1})"};
    }
    // The finalize POST and any other request fall through to this empty success.
    return {200, {}, "{}"};
}

}  // namespace

BenchServer::Handler answerFor(std::int64_t fileSize) {
    return
        [fileSize](const ServedRequest& request, const std::string& base) { return answer(request, base, fileSize); };
}

QString prepare(const QString& video, std::int64_t fileSize, const std::string& base, const QString& folder) {
    const std::string auth = "Authorization: Bearer bench-token";
    const QString configFile = folder + QStringLiteral("/linkedin-curl.conf");
    std::ofstream config(configFile.toStdString());
    config << "silent\nshow-error\n";
    // Each request's options end with "next", so curl resets them for the following URL while the
    // run keeps one connection.
    const auto request = [&](const std::string& method, const std::string& path, const std::string& json) {
        config << curlOption("url", base + path) << curlOption("request", method) << curlOption("header", auth)
               << curlOption("header", "Content-Type: application/json") << curlOption("header", "Expect:");
        if (!json.empty()) config << curlOption("data-binary", json);
        config << "next\n";
    };
    request("POST", "/rest/videos?action=initializeUpload",
            R"({"initializeUploadRequest":{"owner":"urn:li:person:bench","fileSizeBytes":)" + std::to_string(fileSize) +
                R"(,"uploadCaptions":false,"uploadThumbnail":false}})");
    // Part i's file goes to partPath(i), matching the uploadUrl the initialize reply gives for
    // that range.
    const std::vector<QString> parts = partsOfPrivateCopy(video, partBytes, folder);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        config << curlOption("url", base + partPath(static_cast<std::int64_t>(i)))
               << curlOption("upload-file", parts[i].toStdString())
               << curlOption("header", "Content-Type: application/octet-stream") << curlOption("header", "Expect:")
               << "next\n";
    }
    request("POST", "/rest/videos?action=finalizeUpload",
            R"({"finalizeUploadRequest":{"video":"urn:li:video:B1","uploadToken":"","uploadedPartIds":[]}})");
    request("GET", "/rest/videos/urn%3Ali%3Avideo%3AB1", {});
    request("POST", "/rest/posts", R"({"author":"urn:li:person:bench","commentary":"Bench","visibility":"PUBLIC"})");
    // With no request option this last step is curl's default GET, and no "next" follows because
    // it ends the config.
    config << curlOption("url", base + "/rest/posts/urn%3Ali%3Ashare%3A1") << curlOption("header", auth) << "\n";
    return configFile;
}

Measure curl(const QString& video, const QString& config) {
    const auto started = std::chrono::steady_clock::now();
    Measure measure;
    {
        // The copy is removed when this block ends, before the clock is read, so its removal
        // counts in the time.
        const PrivateTempCopy::ScopedRemoval copy(PrivateTempCopy::copy(video, QStringLiteral("bench-")));
        measure = runCurl({"-K", config.toStdString()}, config + QStringLiteral(".answers"));
    }
    // The run removes its copy before it ends: so does the reference, on the clock.
    measure.seconds = secondsSince(started);
    return measure;
}

}  // namespace vellomar::bench::linkedin_reference
