/*
 * Handles the relay's requests on top of RelayConnection. It binds and accepts on an io_context
 * run by several threads and sweeps storage on a timer. For each request head it returns a Plan: a
 * ready reply, an in-memory JSON call, or a part streamed into storage. Routes cover a multipart
 * upload (init, part, complete, abort), file fetch with byte ranges and delete under /file/, and
 * sign-in callbacks whose code or failure is kept for the app to collect by polling. Upload and
 * delete routes need the bearer token and an upload seat, while fetch and the callback need
 * neither. Completion runs on a separate thread pool because it flushes whole files.
 */
#include "relay/relay_server.h"

#include "relay/byte_range.h"
#include "relay/constant_time.h"
#include "relay/log_text.h"
#include "relay/request_target.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vellomar {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Longer states are refused by poll and callback, and a failed callback does not store them.
constexpr std::size_t maxStateLength = 256;
constexpr std::size_t maxCodeLength = 4096;
// Sent with 503 when storage reports it is full.
constexpr int retryAfterSeconds = 60;
// Sent with 503 when no upload seat is free.
constexpr int busyRetryAfterSeconds = 5;

// Bytes of an error description shown on the sign-in page, cut by cutUtf8.
constexpr std::size_t maxShownDescriptionLength = 300;

// Text from outside, safe inside an HTML element.
std::string htmlEscaped(std::string_view text) {
    // Covers the five characters that are special in HTML text and attributes: `<b>"x"` becomes
    // `&lt;b&gt;&quot;x&quot;`.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// At most `limit` bytes, never ending inside a UTF-8 sequence.
std::string_view cutUtf8(std::string_view text, std::size_t limit) {
    // Steps back over continuation bytes (10xxxxxx) so the cut falls before a lead byte. "aé" is
    // 61 C3 A9; with a limit of 2, text[2] is A9, a continuation byte, so only "a" is kept.
    // text[end] is valid because the size exceeds the limit.
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// The short page the browser shows at the end of a sign-in. The address
// carries a code or a state: keep it out of caches and referrers.
Reply signInPage(const std::string& paragraphs) {
    Reply reply;
    // The policy default-src 'none' also keeps the page from loading scripts, styles or images.
    reply.headers = {{"Cache-Control", "no-store"},
                     {"Referrer-Policy", "no-referrer"},
                     {"Content-Security-Policy", "default-src 'none'"}};
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vellomar</title></head><body>" +
                 paragraphs + "</body></html>";
    return reply;
}

Reply jsonReply(int status, const QJsonObject& object) {
    Reply reply;
    reply.status = status;
    reply.contentType = "application/json";
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return reply;
}

// Any status missing from the table, ok included, falls back to 500.
Reply refusalReply(const RelayStorage::Result& result) {
    static constexpr std::pair<RelayStorage::Status, int> statuses[] = {
        {RelayStorage::Status::unknown, 404},  {RelayStorage::Status::busy, 409}, {RelayStorage::Status::invalid, 400},
        {RelayStorage::Status::tooLarge, 413}, {RelayStorage::Status::full, 503}, {RelayStorage::Status::failed, 500},
    };
    int status = 500;
    for (const auto& [kind, code] : statuses) {
        if (kind == result.status) status = code;
    }
    Reply reply = errorReply(status, result.message);
    if (result.status == RelayStorage::Status::full) {
        // A slot frees when an upload completes or is aborted, or at the sweep after one expires.
        reply.headers.emplace_back("Retry-After", std::to_string(retryAfterSeconds));
    }
    return reply;
}

// A Plan that answers at once. trusted raises the connection's stage and marks it authenticated.
Plan answer(Reply reply, bool trusted = false) {
    Plan plan;
    plan.reply = std::move(reply);
    plan.trusted = trusted;
    return plan;
}

// The request's body as a JSON object; absent when it is anything else.
std::optional<QJsonObject> jsonBody(const std::string& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// Absent when the field is missing or holds anything but a string, a number included.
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

// Refuses a configuration the relay must not run with, before anything touches the disk.
RelayConfig checked(RelayConfig config) {
    if (config.token.size() < RelayConfig::minimumTokenLength) {
        throw std::runtime_error("the relay token must be at least " + std::to_string(RelayConfig::minimumTokenLength) +
                                 " characters long");
    }
    if (config.storage.empty()) {
        throw std::runtime_error("a storage folder is required");
    }
    if (config.partBytes < 1 || config.minBytesPerSecond < 1 || config.maxConnections < 1 ||
        config.maxOpenUploads < 1 || config.threads < 1 || config.completionThreads < 1 || config.partReadBytes < 1 ||
        config.partMemoryBytes < 1) {
        throw std::runtime_error("the relay's limits must be positive");
    }
    if (config.maxUploadConnections == 0) {
        // Defaults to maxConnections minus a tenth, rounded down: 25 gives 23, and 1 gives 1.
        config.maxUploadConnections = config.maxConnections - config.maxConnections / 10;
    }
    return config;
}

RelayStorage::Limits storageLimits(const RelayConfig& config) {
    RelayStorage::Limits limits;
    limits.partBytes = config.partBytes;
    limits.syncFile = config.syncFile;
    limits.uploadExpiry = config.uploadExpiry;
    limits.fileExpiry = config.fileExpiry;
    limits.maxOpenUploads = config.maxOpenUploads;
    return limits;
}

// A part's body, written to its place in the upload's file as it arrives.
class PartSink : public BodySink {
public:
    // Adapts a storage part writer to the connection's sink calls: write for each piece, finish at
    // the end, refusal when a write failed.
    explicit PartSink(std::unique_ptr<RelayStorage::PartWriter> writer) : writer_(std::move(writer)) {}

    bool write(const char* data, std::size_t length) override { return writer_->write(data, length); }
    Reply finish() override {
        std::string etag;
        // finish fills the etag only on success; the client lists it again in complete.
        if (const auto result = writer_->finish(etag); result.status != RelayStorage::Status::ok) {
            return refusalReply(result);
        }
        return jsonReply(200, {{QStringLiteral("etag"), QString::fromStdString(etag)}});
    }
    Reply refusal() override { return refusalReply(writer_->failure()); }

private:
    std::unique_ptr<RelayStorage::PartWriter> writer_;
};

// none means no row matched both path and method.
enum class Route { none, init, part, complete, abort, callback, poll };

struct RouteRow {
    std::string_view path;
    std::string_view method;
    Route route;
};
// Each path appears with exactly one method, so a known path with another method gets 405 rather
// than 404.
constexpr std::array<RouteRow, 8> routes{{
    {"/upload/init", "POST", Route::init},
    {"/upload/part", "PUT", Route::part},
    {"/upload/complete", "POST", Route::complete},
    {"/upload/abort", "POST", Route::abort},
    {"/fb/callback", "GET", Route::callback},
    {"/ig/callback", "GET", Route::callback},
    {"/fb/poll", "GET", Route::poll},
    {"/ig/poll", "GET", Route::poll},
}};

}  // namespace

// An empty `now` falls back to the storage clock.
RelayServer::RelayServer(RelayConfig config, std::function<RelayStorage::Clock::time_point()> now)
    : config_(checked(std::move(config))),
      expectedAuthorization_("Bearer " + config_.token),
      storage_(config_.storage, storageLimits(config_), now ? std::move(now) : &RelayStorage::Clock::now),
      codes_(config_.codeLifetime, config_.maxAwaitedSignIns, config_.maxUnclaimedCodes),
      registry_(config_.maxConnections),
      fastLane_(config_.maxFastReaders),
      uploadSeats_(config_.maxUploadConnections),
      partMemory_(config_.partMemoryBytes),
      acceptor_(io_),
      sweepTimer_(io_),
      acceptPause_(io_),
      aside_(static_cast<std::size_t>(config_.completionThreads)) {}

RelayServer::~RelayServer() {
    stop();
    // A completion not yet begun is dropped with its connection; one under way is waited for.
    aside_.stop();
    aside_.join();
    // Parts waiting for memory hold their connections, whose sockets and timers
    // belong to the event loop: they go now, while it still lives.
    partMemory_.dropWaiting();
}

// On failure bindError_ holds the reason and the acceptor is left closed.
bool RelayServer::bind() {
    boost::system::error_code ec;
    tcp::resolver resolver(io_);
    // The port is numeric, the host may be an address or a name, and passive allows a wildcard
    // host; only the first result is used.
    const auto found = resolver.resolve(config_.host, std::to_string(config_.port),
                                        tcp::resolver::numeric_service | tcp::resolver::passive, ec);
    if (ec || found.empty()) {
        bindError_ = "cannot resolve " + config_.host;
        return false;
    }
    const tcp::endpoint endpoint = found.begin()->endpoint();
    acceptor_.open(endpoint.protocol(), ec);
    // Lets a restart bind while old connections linger; unlike port sharing,
    // it never lets a second server listen on an address that is in use.
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        bindError_ = ec.message();
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        return false;
    }
    // Read back from the socket, so port 0 yields the port the system chose.
    port_ = acceptor_.local_endpoint().port();
    publicUrl_ = config_.publicUrl;
    if (publicUrl_.empty()) {
        const bool ipv6 = config_.host.find(':') != std::string::npos;
        publicUrl_ = "http://" + (ipv6 ? "[" + config_.host + "]" : config_.host) + ":" + std::to_string(port_);
    }
    // Trailing slashes go, so publicUrl_ + "/file/" has exactly one slash.
    while (!publicUrl_.empty() && publicUrl_.back() == '/') {
        publicUrl_.pop_back();
    }
    return true;
}

// Blocks until io_ stops, running the loop on the caller plus threads-1 helpers. It returns false
// if bind failed or stop already ran.
bool RelayServer::listen() {
    if (!acceptor_.is_open() || stopped_) {
        return false;
    }
    accept();
    scheduleSweep();
    running_ = true;
    std::vector<std::thread> helpers;
    for (int i = 1; i < config_.threads; ++i) {
        helpers.emplace_back([this] { io_.run(); });
    }
    io_.run();
    for (auto& helper : helpers) {
        helper.join();
    }
    running_ = false;
    return true;
}

void RelayServer::stop() {
    // Marked first, so a later listen refuses to start.
    stopped_ = true;
    registry_.closeAll();
    io_.stop();
}

void RelayServer::accept() {
    // Each connection gets its own strand, so its callbacks never run at the same time on two
    // threads.
    acceptor_.async_accept(asio::make_strand(io_), [this](boost::system::error_code ec, tcp::socket socket) {
        // Cancellation or a closed acceptor ends the accept loop.
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) {
            return;
        }
        if (ec) {
            // Out of descriptors, say: wait a moment instead of spinning.
            acceptPause_.expires_after(std::chrono::milliseconds(100));
            acceptPause_.async_wait([this](boost::system::error_code waited) {
                if (!waited) accept();
            });
            return;
        }
        auto connection = std::make_shared<RelayConnection>(
            std::move(socket), config_, static_cast<RequestHandler&>(*this), registry_, fastLane_, partMemory_);
        // An id of 0 means the registry refused the connection; it is never started and goes away
        // with its socket when the last pointer is dropped.
        if (const std::uint64_t id = registry_.admit(connection)) {
            connection->start(id);
        }
        accept();
    });
}

void RelayServer::scheduleSweep() {
    sweepTimer_.expires_after(config_.sweepInterval);
    // An error, such as cancellation, stops the sweeps.
    sweepTimer_.async_wait([this](boost::system::error_code ec) {
        if (ec) return;
        storage_.sweep();
        scheduleSweep();
    });
}

// Guarded because log runs on every loop thread.
void RelayServer::setLogger(std::function<void(const std::string&)> log) {
    std::lock_guard lock(logMutex_);
    log_ = std::move(log);
}

void RelayServer::served(const RequestHead& head, int status) { log(head, std::to_string(status)); }

void RelayServer::unanswered(const RequestHead& head, bool timedOut) { log(head, timedOut ? "timeout" : "dropped"); }

// The query is dropped because it can carry a code or state, and an empty method or path is shown
// as "-". A poll answered 200 logs as "GET /fb/poll 200".
void RelayServer::log(const RequestHead& head, const std::string& outcome) {
    std::lock_guard lock(logMutex_);
    if (!log_) return;
    const std::string path = head.target.substr(0, head.target.find('?'));
    log_((head.method.empty() ? "-" : escapedForLog(head.method)) + ' ' + (path.empty() ? "-" : escapedForLog(path)) +
         ' ' + outcome);
}

// The work runs on the aside_ pool, away from the event loop.
void RelayServer::runAside(std::function<void()> work) { asio::post(aside_, std::move(work)); }

bool RelayServer::authorised(const RequestHead& head) const {
    // Compares the whole header, "Bearer " included, in constant time.
    return constantTimeEquals(head.authorization, expectedAuthorization_);
}

Plan RelayServer::plan(const RequestHead& head) {
    const RequestTarget target = RequestTarget::split(head.target);
    const std::string& method = head.method;
    // /file/ paths carry a key, so they are matched by prefix before the fixed routes; the key is
    // everything after the first six characters.
    if (target.path.starts_with("/file/")) {
        const std::string key = target.path.substr(6);
        // Fetching is public: no token is needed.
        if (method == "GET" || method == "HEAD") {
            return answer(fetchFile(head, key));
        }
        if (method != "DELETE") {
            return answer(errorReply(405, "method not allowed"));
        }
        if (!authorised(head)) {
            Reply refusal = errorReply(401, "unauthorised");
            refusal.headers.emplace_back("WWW-Authenticate", "Bearer");
            return answer(std::move(refusal));
        }
        return withUploadSeat([&] { return answer(deleteFile(key), true); });
    }
    Route route = Route::none;
    bool pathKnown = false;
    // Every row is scanned, so a path is known if it matches under any method.
    for (const auto& row : routes) {
        if (row.path == target.path) {
            pathKnown = true;
            if (row.method == method) route = row.route;
        }
    }
    if (route == Route::none) {
        return answer(pathKnown ? errorReply(405, "method not allowed") : errorReply(404, "not found"));
    }
    // The two characters after the first slash, "fb" or "ig" for the paths in the table.
    const std::string platform = target.path.substr(1, 2);
    if (route == Route::callback) {
        // The callback is reached by the user's browser, which carries no token.
        return answer(signInCallback(platform, target.query));
    }
    if (!authorised(head)) {
        Reply refusal = errorReply(401, "unauthorised");
        refusal.headers.emplace_back("WWW-Authenticate", "Bearer");
        return answer(std::move(refusal));
    }
    switch (route) {
    case Route::init:
        return withUploadSeat([&] { return uploadInit(); });
    case Route::part:
        return withUploadSeat([&] { return uploadPart(head, target.query); });
    case Route::complete:
        return withUploadSeat([&] { return uploadComplete(); });
    case Route::abort:
        return withUploadSeat([&] { return uploadAbort(); });
    // Only poll remains at this point.
    default:
        return answer(signInPoll(platform, target.query), true);
    }
}

Plan RelayServer::withUploadSeat(const std::function<Plan()>& serve) {
    // Taken first: a part refused for want of a seat must not displace a stored copy of itself.
    if (std::shared_ptr<void> seat = uploadSeats_.hold()) {
        Plan plan = serve();
        // The seat lives in the plan, so it is given back when the connection drops that plan at
        // its next request or linger.
        plan.hold = std::move(seat);
        return plan;
    }
    Reply busy = errorReply(503, "too many uploads at once");
    busy.headers.emplace_back("Retry-After", std::to_string(busyRetryAfterSeconds));
    // The connection closes, so an unread body cannot be taken for the next request.
    busy.close = true;
    return answer(std::move(busy), true);
}

namespace {

// A body that is not a JSON object reaches `call` as null, so each route answers 400 in its own
// words.
Plan jsonCall(std::size_t limit, std::function<Reply(const QJsonObject*)> call) {
    Plan plan;
    plan.kind = Plan::Kind::readBody;
    plan.bodyLimit = limit;
    plan.trusted = true;
    plan.onBody = [call = std::move(call)](const std::string& body) {
        const auto object = jsonBody(body);
        return call(object ? &*object : nullptr);
    };
    return plan;
}

}  // namespace

Plan RelayServer::uploadInit() {
    // storage_.begin may throw; the exception becomes a 500 instead of escaping onto the
    // connection's thread.
    return jsonCall(config_.maxJsonBytes, [this](const QJsonObject* body) {
        const auto filename = body ? stringField(*body, "filename") : std::nullopt;
        const auto contentType = body ? stringField(*body, "contentType") : std::nullopt;
        if (!filename || !contentType) {
            return errorReply(400, "filename and contentType are required");
        }
        RelayStorage::Started started;
        try {
            if (const auto result = storage_.begin(*filename, *contentType, started);
                result.status != RelayStorage::Status::ok) {
                return refusalReply(result);
            }
        } catch (const std::exception&) {
            return errorReply(500, "could not start the upload");
        }
        return jsonReply(200, {{QStringLiteral("key"), QString::fromStdString(started.key)},
                               {QStringLiteral("uploadId"), QString::fromStdString(started.uploadId)}});
    });
}

Plan RelayServer::uploadPart(const RequestHead& head, const std::string& query) {
    const RequestTarget target{{}, query};
    const std::string key = target.parameter("key");
    const std::string uploadId = target.parameter("uploadId");
    // The part must be written in digits and lie within 1..maxPartNumber.
    const auto number = positiveNumber(target.parameter("part"), RelayStorage::maxPartNumber);
    if (key.empty() || uploadId.empty() || !number) {
        return answer(errorReply(400, "key, uploadId and a part number from 1 to 10000 are required"), true);
    }
    // A declared length over partBytes is refused before any file is opened.
    if (head.contentLength && *head.contentLength > static_cast<std::uint64_t>(config_.partBytes)) {
        return answer(errorReply(413, "part too large"), true);
    }
    if (!head.hasBody) {
        return answer(errorReply(400, "the part is empty"), true);
    }
    std::unique_ptr<RelayStorage::PartWriter> writer;
    // Opened only after every check passed, so a refused request touches no upload.
    if (const auto refusal = storage_.openPart(key, uploadId, static_cast<int>(*number), writer);
        refusal.status != RelayStorage::Status::ok) {
        return answer(refusalReply(refusal), true);
    }
    Plan plan;
    plan.kind = Plan::Kind::streamBody;
    // The body streams into the writer as it arrives instead of being held in memory.
    plan.sink = std::make_unique<PartSink>(std::move(writer));
    plan.trusted = true;
    return plan;
}

Plan RelayServer::uploadComplete() {
    Plan plan = jsonCall(config_.maxJsonBytes, [this](const QJsonObject* body) {
        const auto key = body ? stringField(*body, "key") : std::nullopt;
        const auto uploadId = body ? stringField(*body, "uploadId") : std::nullopt;
        const QJsonValue list = body ? body->value(QStringLiteral("parts")) : QJsonValue();
        if (!key || !uploadId || !list.isArray()) {
            return errorReply(400, "key, uploadId and parts are required");
        }
        std::vector<RelayStorage::ListedPart> parts;
        // JSON numbers arrive as doubles: 3 or 3.0 pass, while 2.5, 0 or a string give 400.
        // toObject on a non-object yields an empty object, which the isObject check then refuses.
        for (const QJsonValue& entry : list.toArray()) {
            const QJsonValue number = entry.toObject().value(QStringLiteral("part"));
            const QJsonValue etag = entry.toObject().value(QStringLiteral("etag"));
            const double value = number.toDouble();
            if (!entry.isObject() || !number.isDouble() || !etag.isString() || value != std::floor(value) ||
                value < 1 || value > RelayStorage::maxPartNumber) {
                return errorReply(400, "each part needs a part number and an etag");
            }
            parts.push_back({static_cast<long long>(value), etag.toString().toStdString()});
        }
        if (const auto result = storage_.complete(*key, *uploadId, parts); result.status != RelayStorage::Status::ok) {
            return refusalReply(result);
        }
        return jsonReply(200, {{QStringLiteral("url"), QString::fromStdString(publicUrl_ + "/file/" + *key)},
                               {QStringLiteral("key"), QString::fromStdString(*key)}});
    });
    // It flushes the whole file to disk.
    plan.aside = true;
    return plan;
}

Plan RelayServer::uploadAbort() {
    return jsonCall(config_.maxJsonBytes, [this](const QJsonObject* body) {
        const auto key = body ? stringField(*body, "key") : std::nullopt;
        const auto uploadId = body ? stringField(*body, "uploadId") : std::nullopt;
        if (!key || !uploadId) {
            return errorReply(400, "key and uploadId are required");
        }
        if (const auto result = storage_.abort(*key, *uploadId); result.status != RelayStorage::Status::ok) {
            return refusalReply(result);
        }
        return jsonReply(200, {{QStringLiteral("aborted"), true}});
    });
}

Reply RelayServer::fetchFile(const RequestHead& head, const std::string& key) {
    // Without a stored path the descriptor is -1 and the answer is 404.
    const auto path = storage_.storedFile(key);
    FileDescriptor fd(path ? ::open(path->c_str(), O_RDONLY | O_CLOEXEC) : -1);
    if (!fd.valid()) {
        return errorReply(404, "not found");
    }
    auto file = std::make_shared<FileSlice>(std::move(fd));
    struct stat info {};
    // The size comes from the opened descriptor, so it matches the file actually sent.
    if (::fstat(file->fd.get(), &info) != 0) {
        return errorReply(500, "server error");
    }
    const std::int64_t size = info.st_size;
    // A Range header that cannot be read is ignored: the whole file.
    const ByteRange range = ByteRange::parse(head.range, size);
    Reply reply;
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    if (range.kind == ByteRange::Kind::unsatisfiable) {
        Reply refusal = errorReply(416, "range not satisfiable");
        refusal.headers = {{"Accept-Ranges", "bytes"}, {"Content-Range", "bytes */" + std::to_string(size)}};
        return refusal;
    }
    file->length = size;
    // A partial range narrows the slice and turns the answer into 206 with its Content-Range.
    if (range.kind == ByteRange::Kind::partial) {
        file->first = range.first;
        file->length = range.length;
        reply.status = 206;
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + '-' +
                                                        std::to_string(range.last()) + '/' + std::to_string(size));
    }
    reply.contentType = RelayStorage::contentTypeFor(key);
    reply.file = std::move(file);
    // HEAD gets the same head, with the file left unsent by the connection.
    reply.headOnly = head.method == "HEAD";
    return reply;
}

Reply RelayServer::deleteFile(const std::string& key) {
    if (const auto result = storage_.remove(key); result.status != RelayStorage::Status::ok) {
        return refusalReply(result);
    }
    return jsonReply(200, {{QStringLiteral("deleted"), true}});
}

Reply RelayServer::signInCallback(const std::string& platform, const std::string& query) {
    const RequestTarget target{{}, query};
    const std::string state = target.parameter("state");
    const std::string code = target.parameter("code");
    // A declined or failed consent comes back with `error` (and `error_reason`,
    // `error_description`) in place of a code; other failures come back with
    // `error_code` and `error_message`, or with nothing at all. Either way the
    // poll learns it and the user reads a page.
    const std::string error = target.parameter("error");
    // Also taken when no code came back, so an empty callback still ends the poll.
    if (!error.empty() || code.empty()) {
        const bool declined = !error.empty();
        // A failure is kept only under a state that poll could later ask for.
        if (!state.empty() && state.size() <= maxStateLength) {
            codes_.keep(platform, state, SignInAnswer::failure(declined ? "access_denied" : "no_code"));
        }
        std::string paragraphs = declined
                                     ? "<p>Sign-in was cancelled. You can close this tab and try again in Vellomar.</p>"
                                     : "<p>Sign-in did not finish: no authorisation code came back. You can close "
                                       "this tab and try again in Vellomar.</p>";
        std::string description = target.parameter("error_description");
        if (description.empty()) {
            description = target.parameter("error_message");
        }
        if (!description.empty()) {
            // Text from outside is cut and escaped before it goes into the page.
            paragraphs += "<p>" + htmlEscaped(cutUtf8(description, maxShownDescriptionLength)) + "</p>";
        }
        return signInPage(paragraphs);
    }
    if (state.empty()) {
        return errorReply(400, "code and state are required");
    }
    // Checked before storing, so an oversized code never takes a slot.
    if (code.size() > maxCodeLength || state.size() > maxStateLength) {
        return errorReply(400, "code or state too long");
    }
    // Stored under platform and state until poll takes it.
    codes_.keep(platform, state, SignInAnswer::withCode(code));
    return signInPage("<p>Signed in. You can close this window and return to Vellomar.</p>");
}

Reply RelayServer::signInPoll(const std::string& platform, const std::string& query) {
    const std::string state = RequestTarget{{}, query}.parameter("state");
    if (state.empty()) {
        return errorReply(400, "state is required");
    }
    if (state.size() > maxStateLength) {
        return errorReply(400, "state too long");
    }
    Reply reply = [&] {
        // take removes the answer, so a second poll for the same state reads pending again.
        if (const auto answer = codes_.take(platform, state)) {
            if (!answer->error.empty()) {
                return jsonReply(200, {{QStringLiteral("error"), QString::fromStdString(answer->error)}});
            }
            return jsonReply(200, {{QStringLiteral("code"), QString::fromStdString(answer->code)}});
        }
        return jsonReply(200, {{QStringLiteral("pending"), true}});
    }();
    // A code must not be kept by any cache on the way.
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

}  // namespace vellomar
