/*
 * Serves fixed Graph API replies for Page 111 and Instagram account 178, and times curl sending a
 * video's parts to the relay. `prepareParts` cuts 5 MiB part files before the clock starts. On the
 * clock, `curlParts` makes a private copy of the video and opens a multipart upload through
 * `RelayUploader`. It then has `sendParts` write a curl config and run it. `partsOf` recovers the
 * etags from curl's answers, after which the upload is completed and the relay's file deleted.
 * `sendParts` and `partsOf` share the answers file named by `answersName` inside the same folder,
 * so `partsOf` must run after `sendParts`.
 */
#include "meta_reference.h"

#include "platform/private_temp_copy.h"

#include <QFile>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace vellomar::bench::meta_reference {
namespace {

// The name starts with a slash because it is appended directly to a folder path.
const QString answersName = QStringLiteral("/relay-answers");

// curl sending every part of the opened upload over one connection.
Measure sendParts(const RelayUploader& relay, const RelayUploader::Started& started, const std::vector<QString>& parts,
                  const QString& folder) {
    const QString config = folder + QStringLiteral("/relay-curl.conf");
    {
        // An earlier round's goes; it holds the relay token: created for the owner alone.
        QFile::remove(config);
        QFile file(config);
        // NewOnly fails when the file already exists, which is why the earlier round's config is
        // removed first.
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
        file.write("silent\nshow-error\n");
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Relay part numbers start at 1, so i = 0 sends part=1. The key and uploadId are
            // percent-encoded because they go into the query string.
            const QByteArray url = relay.baseURL.toUtf8() + "/upload/part?key=" + QUrl::toPercentEncoding(started.key) +
                                   "&uploadId=" + QUrl::toPercentEncoding(started.uploadId) +
                                   "&part=" + QByteArray::number(static_cast<qulonglong>(i + 1));
            // "next" comes before every block except the first, so each part gets its own options
            // and the config ends without a trailing "next".
            file.write(QByteArray::fromStdString(
                std::string(i > 0 ? "next\n" : "") +
                curlOption("header", "Authorization: Bearer " + relay.secret.toStdString()) +
                curlOption("header", "Content-Type: application/octet-stream") + curlOption("header", "Expect:") +
                curlOption("upload-file", parts[i].toStdString()) + curlOption("url", url.toStdString())));
        }
    }
    return runCurl({"-K", config.toStdString()}, folder + answersName);
}

// The parts' etags from curl's answers, which arrive back to back: {"etag":"..."}{"etag":"..."}...
std::vector<RelayUploader::Part> partsOf(const QString& folder) {
    std::vector<RelayUploader::Part> parts;
    QFile answers(folder + answersName);
    answers.open(QIODevice::ReadOnly);
    const QByteArray text = answers.readAll();
    qsizetype at = 0;
    // The answers are scanned for each `"etag":"` marker. The value runs from the marker's end to
    // the next quote. Etags are numbered 1, 2, … in the order curl wrote the answers, which
    // matches the part order. A missing or empty answers file gives an empty list.
    while ((at = text.indexOf("\"etag\":\"", at)) >= 0) {
        // Skips the 8 characters of the marker itself.
        at += 8;
        const qsizetype end = text.indexOf('"', at);
        parts.push_back({static_cast<int>(parts.size()) + 1, QString::fromLatin1(text.mid(at, end - at))});
    }
    return parts;
}

}  // namespace

ServedReply graphAnswer(const ServedRequest& request, const std::string& base) {
    const std::string& target = request.target;
    const auto startsWith = [&](const char* prefix) { return target.rfind(prefix, 0) == 0; };
    // Only the start phase returns a video id and an upload URL under this server's own /upload.
    // Other phases of the same path just report success.
    if (startsWith("/v25.0/111/video_reels")) {
        return {200,
                {},
                target.find("upload_phase=start") != std::string::npos
                    ? R"({"video_id":"555","upload_url":")" + base + "/upload\"}"
                    : std::string(R"({"success":true})")};
    }
    // media_publish is tested before media because "/v25.0/178/media" is also a prefix of the
    // publish path.
    if (startsWith("/v25.0/178/media_publish")) return {200, {}, R"({"id":"18000"})"};
    if (startsWith("/v25.0/178/media")) return {200, {}, R"({"id":"17900"})"};
    if (startsWith("/v25.0/17900")) return {200, {}, R"({"status_code":"FINISHED"})"};
    if (startsWith("/v25.0/18000")) return {200, {}, R"({"permalink":"https://www.instagram.com/reel/x/"})"};
    if (startsWith("/upload")) return {200, {}, "{}"};
    // A target matching none of the prefixes gets 404.
    return {404, {}, "{}"};
}

std::vector<QString> prepareParts(const QString& video, const QString& folder) {
    return partsOfPrivateCopy(video, 5 * mebibyte, folder);
}

Measure curlParts(const RelayUploader& relay, const QString& video, const std::vector<QString>& parts,
                  const QString& folder) {
    const auto begun = std::chrono::steady_clock::now();
    try {
        Measure measure;
        {
            // Kept, as the run keeps its copy, until the parts are sent.
            const PrivateTempCopy::ScopedRemoval copy(PrivateTempCopy::copy(video, QStringLiteral("bench-")));
            const RelayUploader::Session session;
            const auto started = relay.initMultipart(session, QStringLiteral("bench.mp4"), QStringLiteral("video/mp4"));
            measure = sendParts(relay, started, parts, folder);
            // The etags are read from the answers that sendParts just left in `folder`.
            const auto completed = relay.completeMultipart(session, started.key, started.uploadId, partsOf(folder));
            // The run deletes the relay's file and its own copy before it ends: so does the reference, on the clock.
            relay.deleteFile(completed.key);
        }
        // The timer is read after the block ends, so the copy's removal is part of the measured
        // time.
        measure.seconds = secondsSince(begun);
        return measure;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "curl reference: %s\n", error.what());
        return {secondsSince(begun), 0, false};
    }
}

}  // namespace vellomar::bench::meta_reference
