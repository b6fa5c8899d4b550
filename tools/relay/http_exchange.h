#pragma once

#include "platform/file_descriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellomar {

// What the relay reads of a request's headers; everything else is dropped as it is parsed.
struct RequestHead {
    std::string method;
    std::string target;
    std::string authorization;
    std::string range;
    bool expectsContinue = false;
    bool keepAlive = true;
    // Content-Length, or chunked, announced a body.
    bool hasBody = false;
    std::optional<std::uint64_t> contentLength;
};

// A stored file's bytes to send after the headers, without copying them through memory.
struct FileSlice {
    explicit FileSlice(FileDescriptor descriptor) : fd(std::move(descriptor)) {}

    const FileDescriptor fd;
    std::int64_t first = 0;
    std::int64_t length = 0;
};

struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType;
    std::string body;
    // Instead of the body; a HEAD request gets its length only.
    std::shared_ptr<FileSlice> file;
    bool headOnly = false;
    // The connection closes after this answer.
    bool close = false;
};

// A JSON error answer: {"error": message}.
Reply errorReply(int status, std::string_view message);

// Receives a streamed body as it arrives.
class BodySink {
public:
    virtual ~BodySink() = default;
    // False stops the reading; finish() is then never called.
    [[nodiscard]] virtual bool write(const char* data, std::size_t length) = 0;
    virtual Reply finish() = 0;
    // The answer after write() returned false.
    virtual Reply refusal() = 0;
};

// What a connection does with a request once its headers are read.
struct Plan {
    enum class Kind { reply, readBody, streamBody };

    Kind kind = Kind::reply;
    Reply reply;
    // readBody: the body, whole, up to bodyLimit bytes.
    std::size_t bodyLimit = 0;
    std::function<Reply(const std::string& body)> onBody;
    // onBody waits on the disk: it runs away from the threads that serve connections.
    bool aside = false;
    // streamBody
    std::unique_ptr<BodySink> sink;
    // The request passed the token check: its connection is among the last to be closed for room.
    bool trusted = false;
    // Kept until the request has been served, such as a seat it holds.
    std::shared_ptr<void> hold;
};

}  // namespace vellomar
