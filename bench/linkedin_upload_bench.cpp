// One whole LinkedIn upload of a large video (private copy, initialise, 4 MiB
// parts, finalise, status, post, post check) through the backend, next to curl
// sending the same requests over one connection. curl has no private copy to
// make, so its time includes the same copy made the same way.
//
//   linkedin_upload_bench [MiB, default 500]
//
// Prints one row of the bench table; exits 1 when a sender fails or ours peaks at 64 MiB or more.

#include "backends/native_linkedin_backend.h"
#include "bench_measure.h"
#include "bench_server.h"
#include "platform/private_temp_copy.h"
#include "platform/secrets/memory_secret_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace vellomar;
using namespace vellomar::bench;

namespace {

constexpr std::int64_t partBytes = 4 * mebibyte;
std::int64_t fileSize = 0;

std::string partPath(std::int64_t index) { return "/upload/part/" + std::to_string(index); }

ServedReply answer(const ServedRequest& request, const std::string& base) {
    const std::string& target = request.target;
    if (request.method == "PUT") {
        return {200, "ETag: \"0123456789abcdef0123456789abcdef\"\r\n", {}};
    }
    if (request.method == "POST" && target.find("action=initializeUpload") != std::string::npos) {
        std::string instructions;
        for (std::int64_t first = 0, i = 0; first < fileSize; first += partBytes, ++i) {
            instructions += std::string(i ? "," : "") + "{\"uploadUrl\":\"" + base + partPath(i) +
                            "\",\"firstByte\":" + std::to_string(first) +
                            ",\"lastByte\":" + std::to_string(std::min(first + partBytes, fileSize) - 1) + "}";
        }
        return {200, {}, "{\"value\":{\"video\":\"urn:li:video:B1\",\"uploadInstructions\":[" + instructions + "]}}"};
    }
    if (request.method == "POST" && target.rfind("/rest/posts", 0) == 0) {
        return {201, "X-RestLi-Id: urn:li:share:1\r\n", {}};
    }
    if (request.method == "GET" && target.rfind("/rest/videos/", 0) == 0) {
        return {200, {}, R"({"status":"AVAILABLE"})"};
    }
    if (request.method == "GET" && target.rfind("/rest/posts/", 0) == 0) {
        return {200, {}, R"({"id":"urn:li:share:1","lifecycleState":"PUBLISHED","publishedAt":1})"};
    }
    return {200, {}, "{}"};
}

Measure ours(const QString& video, const std::string& base) {
    MemorySecretStore store;
    KeychainManager keychain(store);
    keychain.save(QStringLiteral("bench-token"), KeychainKey::liAccessToken);
    keychain.save(QStringLiteral("2999-01-01T00:00:00Z"), KeychainKey::liTokenExpiry);
    keychain.save(QStringLiteral("urn:li:person:bench"), KeychainKey::liPersonId);
    DeploymentSettings settings;
    settings.linkedInRestHost = QString::fromStdString(base);
    // No real pauses: the bench times the transfer, not LinkedIn's processing waits.
    const CancellableWait waits([](std::chrono::milliseconds, std::stop_token) {},
                                [] { return QDateTime::currentDateTimeUtc(); });
    NativeLinkedInBackend backend(keychain, waits, settings);

    resetPeak();
    const auto started = std::chrono::steady_clock::now();
    backend.upload(QUrl::fromLocalFile(video), QStringLiteral("Bench"), QString(), QStringLiteral("PUBLIC"), false,
                   std::nullopt);
    BackendProgress progress;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        progress = backend.pollProgress();
    } while (progress.status == QLatin1String("uploading"));
    const Measure measure{secondsSince(started), peakKiB(), progress.status == QLatin1String("done")};
    if (!measure.ok) {
        std::fprintf(stderr, "LinkedIn run ended %s: %s\n", qPrintable(progress.status), qPrintable(progress.message));
    }
    return measure;
}

// The same copy the run makes, then curl sending the run's requests.
Measure curl(const QString& video, const std::string& base, const QTemporaryDir& work, double& copySeconds) {
    const std::string auth = "Authorization: Bearer bench-token";
    std::ofstream config(work.filePath(QStringLiteral("curl.conf")).toStdString());
    config << "silent\nshow-error\n";
    const auto request = [&](const std::string& method, const std::string& path, const std::string& json) {
        config << curlOption("url", base + path) << curlOption("request", method) << curlOption("header", auth)
               << curlOption("header", "Content-Type: application/json") << curlOption("header", "Expect:");
        if (!json.empty()) config << curlOption("data-binary", json);
        config << "next\n";
    };
    request("POST", "/rest/videos?action=initializeUpload",
            R"({"initializeUploadRequest":{"owner":"urn:li:person:bench","fileSizeBytes":)" + std::to_string(fileSize) +
                R"(,"uploadCaptions":false,"uploadThumbnail":false}})");
    for (std::int64_t first = 0, i = 0; first < fileSize; first += partBytes, ++i) {
        const QString part = work.filePath(QStringLiteral("part-%1").arg(i));
        makeSparseFile(part, std::min(partBytes, fileSize - first));
        config << curlOption("url", base + partPath(i)) << curlOption("upload-file", part.toStdString())
               << curlOption("header", "Content-Type: application/octet-stream") << curlOption("header", "Expect:")
               << "next\n";
    }
    request("POST", "/rest/videos?action=finalizeUpload",
            R"({"finalizeUploadRequest":{"video":"urn:li:video:B1","uploadToken":"","uploadedPartIds":[]}})");
    request("GET", "/rest/videos/urn%3Ali%3Avideo%3AB1", {});
    request("POST", "/rest/posts", R"({"author":"urn:li:person:bench","commentary":"Bench","visibility":"PUBLIC"})");
    config << curlOption("url", base + "/rest/posts/urn%3Ali%3Ashare%3A1") << curlOption("header", auth) << "\n";
    config.close();

    const auto copyStarted = std::chrono::steady_clock::now();
    const QString copy = PrivateTempCopy::copy(video, QStringLiteral("bench-"));
    copySeconds = secondsSince(copyStarted);
    PrivateTempCopy::remove(copy);
    Measure measure = runCurl({"-K", work.filePath(QStringLiteral("curl.conf")).toStdString()},
                              work.filePath(QStringLiteral("answers")));
    measure.seconds += copySeconds;
    return measure;
}

}  // namespace

int main(int argc, char** argv) {
    fileSize = (argc > 1 ? std::atoll(argv[1]) : 500) * mebibyte;
    // Forks: before any thread exists.
    const BenchServer server(&answer, {});

    QCoreApplication application(argc, argv);
    HttpClient::globalInit();
    QTemporaryDir work(benchFolder() + QStringLiteral("/linkedin-bench-XXXXXX"));
    const QString video = work.filePath(QStringLiteral("video.mp4"));
    makeSparseFile(video, fileSize);

    const Measure run = ours(video, server.base());
    double copySeconds = 0;
    const Measure reference = curl(video, server.base(), work, copySeconds);
    printRow("LinkedIn " + std::to_string(fileSize / mebibyte) + " MiB whole run", run, reference);
    std::printf("%-44s (both include the private copy: %.2f s)\n", "", copySeconds);
    return run.ok && reference.ok && run.peakKiB < peakLimitKiB ? 0 : 1;
}
