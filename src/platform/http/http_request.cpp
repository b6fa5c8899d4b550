/*
 * Builds request bodies as an ordered list of in-memory bytes and file slices, and looks up
 * response headers by name. The body's size sums each segment's length without opening any file,
 * and header and hasHeader both scan the header list in order with a case-insensitive comparison.
 */
#include "platform/http/http_request.h"

namespace vellomar {

// An empty array adds no segment, so HttpBody(QByteArray()) is empty; append adds empty bytes as a
// segment, so that body is not empty.
HttpBody::HttpBody(QByteArray bytes) {
    if (!bytes.isEmpty()) {
        segments_.emplace_back(std::move(bytes));
    }
}

HttpBody HttpBody::fromFile(FileRange range) {
    HttpBody body;
    body.append(std::move(range));
    return body;
}

HttpBody& HttpBody::append(QByteArray bytes) {
    segments_.emplace_back(std::move(bytes));
    return *this;
}

HttpBody& HttpBody::append(FileRange range) {
    segments_.emplace_back(std::move(range));
    return *this;
}

std::int64_t HttpBody::size() const {
    std::int64_t total = 0;
    for (const auto& segment : segments_) {
        if (const auto* bytes = std::get_if<QByteArray>(&segment)) {
            total += bytes->size();
        } else {
            // A file slice counts by its stated length, and the file is not opened or checked
            // here: 100 bytes followed by a 4096-byte range gives 4196.
            total += std::get<FileRange>(segment).length;
        }
    }
    return total;
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    // The first match wins when a name repeats. An absent header and one with an empty value both
    // give empty bytes, and only hasHeader tells them apart.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool HttpResponse::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace vellomar
