#pragma once

#include "core/relay/relay_error.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"

#include <QString>

#include <chrono>
#include <stop_token>
#include <vector>

namespace vellomar {

// Client of the relay server's multipart upload. Every call blocks on the
// network: run it off the main thread.
struct RelayUploader {
    // An HTTPS origin without a path (plain http only for a local test host).
    QString baseURL;
    // The relay bearer token; it never appears in an error text.
    QString secret;
    HttpClient http = HttpClient();

    // The connection settings a transfer shares between its requests, and the
    // stop token of the upload that makes them.
    struct Session {
        std::chrono::milliseconds requestTimeout{std::chrono::seconds(120)};
        std::chrono::milliseconds resourceTimeout{std::chrono::seconds(1800)};
        std::stop_token stopToken;
    };

    struct Started {
        QString key;
        QString uploadId;
        bool operator==(const Started&) const = default;
    };
    struct Completed {
        QString url;
        QString key;
        bool operator==(const Completed&) const = default;
    };
    struct Part {
        int number = 0;
        QString etag;
        bool operator==(const Part&) const = default;
    };

    // Each request's own time-out; the shorter of it and the session's applies.
    static constexpr std::chrono::seconds requestTimeout{60};

    // False when the base address could not carry the token safely: not an
    // https origin, nor plain http on 127.0.0.1.
    bool hasUsableBaseURL() const;

    // Throw RelayError, or NetworkError when no answer came (cancellation included).
    Started initMultipart(const Session& session, const QString& filename, const QString& contentType) const;
    Completed completeMultipart(const Session& session, const QString& key, const QString& uploadId,
                                const std::vector<Part>& parts) const;

    // Clean-ups: never throw and ignore the answer. The abort ignores the
    // session's stop token, since it is what runs after a cancelled upload.
    void abortMultipart(const Session& session, const QString& key, const QString& uploadId) const noexcept;
    void deleteFile(const QString& key, std::stop_token stopToken = {}) const noexcept;

    static QString errorMessage(int status, const QString& step);
};

}  // namespace vellomar
