#include "relay/relay_server.h"

#include "relay/byte_range.h"
#include "relay/constant_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vellomar {
namespace {

using httplib::Request;
using httplib::Response;

constexpr std::size_t maxStateLength = 256;
constexpr std::size_t maxCodeLength = 4096;
constexpr std::size_t fileChunk = 256 * 1024;

const char* const signedInPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vellomar</title></head>"
    "<body><p>Signed in. You can close this window and return to Vellomar.</p></body></html>";

void sendJson(Response& response, int status, const QJsonObject& object) {
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void sendError(Response& response, int status, const char* message) {
    sendJson(response, status, {{QStringLiteral("error"), QString::fromUtf8(message)}});
}

void sendRefusal(Response& response, const RelayStorage::Result& result) {
    static constexpr std::pair<RelayStorage::Status, int> statuses[] = {
        {RelayStorage::Status::unknown, 404},
        {RelayStorage::Status::busy, 409},
        {RelayStorage::Status::invalid, 400},
        {RelayStorage::Status::failed, 500},
    };
    int status = 500;
    for (const auto& [kind, code] : statuses) {
        if (kind == result.status) status = code;
    }
    sendError(response, status, result.message.c_str());
}

// The request's body as a JSON object; absent when it is anything else.
std::optional<QJsonObject> jsonBody(const Request& request) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<std::string> stringField(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

// Digits only, within 1..limit.
std::optional<long long> positiveNumber(const std::string& text, long long limit) {
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > limit) {
        return std::nullopt;
    }
    return value;
}

// A body we did not read would be taken for the next request on this connection.
void closeAfter(Response& response) { response.set_header("Connection", "close"); }

struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

const char* errorTextFor(int status) {
    switch (status) {
    case 400: return "bad request";
    case 401: return "unauthorised";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "request too large";
    case 416: return "range not satisfiable";
    default: return status >= 500 ? "server error" : "request refused";
    }
}

// Refuses a configuration the relay must not run with, before anything touches the disk.
RelayConfig checked(RelayConfig config) {
    if (config.token.size() < RelayConfig::minimumTokenLength) {
        throw std::runtime_error("the relay token must be at least " + std::to_string(RelayConfig::minimumTokenLength)
                                 + " characters long");
    }
    if (config.storage.empty()) {
        throw std::runtime_error("a storage folder is required");
    }
    return config;
}

}  // namespace

RelayServer::RelayServer(RelayConfig config)
    : config_(checked(std::move(config))),
      expectedAuthorization_("Bearer " + config_.token),
      storage_(config_.storage),
      codes_(config_.codeLifetime, config_.maxWaitingCodes) {
    server_.set_payload_max_length(config_.maxPartBytes);
    server_.set_read_timeout(config_.ioTimeout);
    server_.set_write_timeout(config_.ioTimeout);
    installRoutes();
}

RelayServer::~RelayServer() { stop(); }

void RelayServer::installRoutes() {
    // This httplib slices every answer to the request's Range after the handler
    // ran, without checking the bounds; ranges are served by fetchFile alone.
    server_.set_pre_routing_handler([](const Request& request, Response&) {
        const_cast<Request&>(request).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& response) {
        if (!response.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        sendError(response, response.status, errorTextFor(response.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server_.set_exception_handler([](const Request&, Response& response, std::exception_ptr) {
        sendError(response, 500, "server error");
    });

    server_.Post("/upload/init", [this](const Request& q, Response& r) { uploadInit(q, r); });
    server_.Put("/upload/part",
                [this](const Request& q, Response& r, const httplib::ContentReader& reader) { uploadPart(q, r, reader); });
    server_.Post("/upload/complete", [this](const Request& q, Response& r) { uploadComplete(q, r); });
    server_.Post("/upload/abort", [this](const Request& q, Response& r) { uploadAbort(q, r); });
    server_.Get("/file/(.*)", [this](const Request& q, Response& r) { fetchFile(q, r); });
    server_.Delete("/file/(.*)", [this](const Request& q, Response& r) { deleteFile(q, r); });
    server_.Get("/(fb|ig)/callback", [this](const Request& q, Response& r) { signInCallback(q, r); });
    server_.Get("/(fb|ig)/poll", [this](const Request& q, Response& r) { signInPoll(q, r); });
}

bool RelayServer::bind() {
    if (config_.port == 0) {
        port_ = server_.bind_to_any_port(config_.host);
        if (port_ <= 0) return false;
    } else if (server_.bind_to_port(config_.host, config_.port)) {
        port_ = config_.port;
    } else {
        return false;
    }
    publicUrl_ = config_.publicUrl;
    if (publicUrl_.empty()) {
        const bool ipv6 = config_.host.find(':') != std::string::npos;
        publicUrl_ = "http://" + (ipv6 ? "[" + config_.host + "]" : config_.host) + ":" + std::to_string(port_);
    }
    while (!publicUrl_.empty() && publicUrl_.back() == '/') {
        publicUrl_.pop_back();
    }
    return true;
}

bool RelayServer::listen() { return server_.listen_after_bind(); }

void RelayServer::stop() { server_.stop(); }

void RelayServer::setLogger(std::function<void(const std::string&)> log) {
    server_.set_logger([log = std::move(log)](const Request& request, const Response& response) {
        log(request.method + ' ' + request.path + ' ' + std::to_string(response.status));
    });
}

bool RelayServer::authorised(const Request& request, Response& response) const {
    if (constantTimeEquals(request.get_header_value("Authorization"), expectedAuthorization_)) {
        return true;
    }
    response.set_header("WWW-Authenticate", "Bearer");
    sendError(response, 401, "unauthorised");
    return false;
}

void RelayServer::uploadInit(const Request& request, Response& response) {
    if (!authorised(request, response)) return;
    const auto body = jsonBody(request);
    const auto filename = body ? stringField(*body, "filename") : std::nullopt;
    const auto contentType = body ? stringField(*body, "contentType") : std::nullopt;
    if (!filename || !contentType) {
        sendError(response, 400, "filename and contentType are required");
        return;
    }
    const auto started = storage_.begin(*filename, *contentType);
    sendJson(response, 200, {{QStringLiteral("key"), QString::fromStdString(started.key)},
                             {QStringLiteral("uploadId"), QString::fromStdString(started.uploadId)}});
}

void RelayServer::uploadPart(const Request& request, Response& response, const httplib::ContentReader& reader) {
    if (!authorised(request, response)) {
        closeAfter(response);
        return;
    }
    const std::string key = request.get_param_value("key");
    const std::string uploadId = request.get_param_value("uploadId");
    const auto number = positiveNumber(request.get_param_value("part"), RelayStorage::maxPartNumber);
    if (key.empty() || uploadId.empty() || !number) {
        closeAfter(response);
        sendError(response, 400, "key, uploadId and a part number from 1 to 10000 are required");
        return;
    }
    if (request.has_header("Content-Length")
        && request.get_header_value<std::uint64_t>("Content-Length") > config_.maxPartBytes) {
        closeAfter(response);
        sendError(response, 413, "part too large");
        return;
    }
    std::unique_ptr<RelayStorage::PartWriter> writer;
    if (const auto refusal = storage_.openPart(key, uploadId, static_cast<int>(*number), writer);
        refusal.status != RelayStorage::Status::ok) {
        closeAfter(response);
        sendRefusal(response, refusal);
        return;
    }
    bool tooLarge = false;
    bool writeFailed = false;
    const bool received = reader([&](const char* data, std::size_t length) {
        if (static_cast<std::size_t>(writer->size()) + length > config_.maxPartBytes) {
            tooLarge = true;
            return false;
        }
        writeFailed = !writer->write(data, length);
        return !writeFailed;
    });
    if (tooLarge) {
        closeAfter(response);
        sendError(response, 413, "part too large");
    } else if (writeFailed) {
        closeAfter(response);
        sendError(response, 500, "could not store the part");
    } else if (!received) {
        closeAfter(response);
        sendError(response, 400, "the part arrived incomplete");
    } else if (writer->size() == 0) {
        sendError(response, 400, "the part is empty");
    } else if (const auto result = storage_.commitPart(*writer); result.status != RelayStorage::Status::ok) {
        sendRefusal(response, result);
    } else {
        sendJson(response, 200, {{QStringLiteral("etag"), QString::fromStdString(writer->etag())}});
    }
}

void RelayServer::uploadComplete(const Request& request, Response& response) {
    if (!authorised(request, response)) return;
    const auto body = jsonBody(request);
    const auto key = body ? stringField(*body, "key") : std::nullopt;
    const auto uploadId = body ? stringField(*body, "uploadId") : std::nullopt;
    const QJsonValue list = body ? body->value(QStringLiteral("parts")) : QJsonValue();
    if (!key || !uploadId || !list.isArray()) {
        sendError(response, 400, "key, uploadId and parts are required");
        return;
    }
    std::vector<RelayStorage::ListedPart> parts;
    for (const QJsonValue& entry : list.toArray()) {
        const QJsonValue number = entry.toObject().value(QStringLiteral("part"));
        const QJsonValue etag = entry.toObject().value(QStringLiteral("etag"));
        const double value = number.toDouble();
        if (!entry.isObject() || !number.isDouble() || !etag.isString() || value != std::floor(value) || value < 1
            || value > RelayStorage::maxPartNumber) {
            sendError(response, 400, "each part needs a part number and an etag");
            return;
        }
        parts.push_back({static_cast<long long>(value), etag.toString().toStdString()});
    }
    if (const auto result = storage_.complete(*key, *uploadId, parts); result.status != RelayStorage::Status::ok) {
        sendRefusal(response, result);
        return;
    }
    sendJson(response, 200, {{QStringLiteral("url"), QString::fromStdString(publicUrl_ + "/file/" + *key)},
                             {QStringLiteral("key"), QString::fromStdString(*key)}});
}

void RelayServer::uploadAbort(const Request& request, Response& response) {
    if (!authorised(request, response)) return;
    const auto body = jsonBody(request);
    const auto key = body ? stringField(*body, "key") : std::nullopt;
    const auto uploadId = body ? stringField(*body, "uploadId") : std::nullopt;
    if (!key || !uploadId) {
        sendError(response, 400, "key and uploadId are required");
        return;
    }
    if (const auto result = storage_.abort(*key, *uploadId); result.status != RelayStorage::Status::ok) {
        sendRefusal(response, result);
        return;
    }
    sendJson(response, 200, {{QStringLiteral("aborted"), true}});
}

void RelayServer::fetchFile(const Request& request, Response& response) {
    const auto path = storage_.storedFile(request.matches[1]);
    const int fd = path ? ::open(path->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        sendError(response, 404, "not found");
        return;
    }
    auto file = std::make_shared<OpenFile>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        sendError(response, 500, "server error");
        return;
    }
    const std::int64_t size = info.st_size;
    const ByteRange range = ByteRange::parse(request.get_header_value("Range"), size);
    response.set_header("Accept-Ranges", "bytes");
    if (range.kind == ByteRange::Kind::unsatisfiable) {
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        sendError(response, 416, "range not satisfiable");
        return;
    }
    std::int64_t first = 0;
    std::int64_t length = size;
    response.status = 200;
    if (range.kind == ByteRange::Kind::partial) {
        first = range.first;
        length = range.length;
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' + std::to_string(range.last())
                                                 + '/' + std::to_string(size));
    }
    // Read in bounded chunks on demand: a stored video may be many gigabytes.
    response.set_content_provider(
        static_cast<std::size_t>(length), RelayStorage::contentTypeFor(request.matches[1].str()),
        [file, first](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
            std::vector<char> buffer(std::min(wanted, fileChunk));
            const ssize_t got = ::pread(file->fd, buffer.data(), buffer.size(), static_cast<off_t>(first + offset));
            return got > 0 && sink.write(buffer.data(), static_cast<std::size_t>(got));
        });
}

void RelayServer::deleteFile(const Request& request, Response& response) {
    if (!authorised(request, response)) return;
    if (const auto result = storage_.remove(request.matches[1]); result.status != RelayStorage::Status::ok) {
        sendRefusal(response, result);
        return;
    }
    sendJson(response, 200, {{QStringLiteral("deleted"), true}});
}

void RelayServer::signInCallback(const Request& request, Response& response) {
    const std::string code = request.get_param_value("code");
    const std::string state = request.get_param_value("state");
    if (code.empty() || state.empty()) {
        sendError(response, 400, "code and state are required");
        return;
    }
    if (code.size() > maxCodeLength || state.size() > maxStateLength) {
        sendError(response, 400, "code or state too long");
        return;
    }
    if (!codes_.keep(request.matches[1], state, code)) {
        sendError(response, 503, "too many sign-ins waiting");
        return;
    }
    // The address carries the code: keep it out of caches and referrers.
    response.set_header("Cache-Control", "no-store");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Content-Security-Policy", "default-src 'none'");
    response.set_content(signedInPage, "text/html; charset=utf-8");
}

void RelayServer::signInPoll(const Request& request, Response& response) {
    if (!authorised(request, response)) return;
    const std::string state = request.get_param_value("state");
    if (state.empty()) {
        sendError(response, 400, "state is required");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    if (const auto code = codes_.take(request.matches[1], state)) {
        sendJson(response, 200, {{QStringLiteral("code"), QString::fromStdString(*code)}});
        return;
    }
    sendJson(response, 200, {{QStringLiteral("pending"), true}});
}

}  // namespace vellomar
