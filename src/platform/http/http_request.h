#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <variant>
#include <vector>

namespace vellomar {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A slice of a file on disk, sent without ever being read whole into memory.
struct FileRange {
    QString path;
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// A request body made of in-memory bytes and file slices, sent in order.
// Multipart bodies put their headers in bytes and the file content in ranges.
class HttpBody {
public:
    using Segment = std::variant<QByteArray, FileRange>;

    HttpBody() = default;
    HttpBody(QByteArray bytes);  // NOLINT: a body is naturally built from bytes
    static HttpBody fromFile(FileRange range);

    HttpBody& append(QByteArray bytes);
    HttpBody& append(FileRange range);

    bool isEmpty() const { return segments_.empty(); }
    std::int64_t size() const;
    const std::vector<Segment>& segments() const { return segments_; }

private:
    std::vector<Segment> segments_;
};

struct HttpRequest {
    QByteArray method = "GET";
    // The exact URL text to send; callers percent-encode it themselves.
    QByteArray url;
    HttpHeaders headers;
    HttpBody body;
    // Idle: longest stretch with no byte moving either way. Total: whole transfer. Zero means none.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds totalTimeout{0};
    // Called with the number of body bytes handed to the connection so far and the body size.
    std::function<void(std::int64_t sent, std::int64_t total)> onUploadProgress;
    std::stop_token stopToken;

    HttpRequest& header(QByteArray name, QByteArray value) {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
};

struct HttpResponse {
    long status = 0;
    HttpHeaders headers;
    QByteArray body;

    // First header of that name, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

}  // namespace vellomar
