#include "platform/http/http_client.h"

#include "platform/file_descriptor.h"
#include "platform/http/connection_pool.h"
#include "platform/http/libcurl_on_demand.h"
#include "platform/secret_redaction.h"

#include <QUrl>
#include <QUrlQuery>

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vellomar {
namespace {

using Clock = std::chrono::steady_clock;

void rememberCredentialFields(const QUrlQuery& fields) {
    for (const auto& [name, value] : fields.queryItems(QUrl::FullyDecoded)) {
        if (isCredentialField(name)) {
            rememberSecret(value);
        }
    }
}

// Whatever credential a request carries may come back in the server's answer,
// so it is remembered before the request leaves.
void rememberCredentialsOf(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QString credential = QString::fromUtf8(value);
        rememberSecret(credential);
        rememberSecret(credential.section(u' ', 1));  // the token after its scheme
    }
    rememberCredentialFields(QUrlQuery(QUrl::fromEncoded(request.url)));
    const auto& segments = request.body.segments();
    const bool form = std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
        return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0 &&
               header.second.startsWith("application/x-www-form-urlencoded");
    });
    if (form && segments.size() == 1 && std::holds_alternative<QByteArray>(segments.front())) {
        rememberCredentialFields(QUrlQuery(QString::fromUtf8(std::get<QByteArray>(segments.front()))));
    }
}

// Reads the request body segment by segment; file slices are read with pread
// in whatever chunk size libcurl asks for, so memory stays bounded.
class BodyReader {
public:
    explicit BodyReader(const HttpBody& body) : body_(body), total_(body.size()) {}

    std::int64_t total() const { return total_; }
    std::int64_t position() const { return position_; }
    bool failed() const { return !failure_.isEmpty(); }
    QString failure() const { return failure_; }

    // Returns bytes written to buffer, 0 at the end, or -1 on a read failure.
    std::int64_t read(char* buffer, std::size_t capacity) {
        const auto& segments = body_.segments();
        while (segmentIndex_ < segments.size()) {
            const auto& segment = segments[segmentIndex_];
            std::int64_t produced = 0;
            if (const auto* bytes = std::get_if<QByteArray>(&segment)) {
                const std::int64_t left = bytes->size() - segmentOffset_;
                produced = std::min<std::int64_t>(left, static_cast<std::int64_t>(capacity));
                std::memcpy(buffer, bytes->constData() + segmentOffset_, static_cast<std::size_t>(produced));
            } else {
                produced = readFile(std::get<FileRange>(segment), buffer, capacity);
                if (produced < 0) {
                    return -1;
                }
            }
            if (produced > 0) {
                segmentOffset_ += produced;
                position_ += produced;
                return produced;
            }
            nextSegment();
        }
        return 0;
    }

    bool seek(std::int64_t offset) {
        if (offset < 0 || offset > total_) {
            return false;
        }
        file_.reset();
        segmentIndex_ = 0;
        segmentOffset_ = 0;
        position_ = 0;
        const auto& segments = body_.segments();
        std::int64_t remaining = offset;
        while (segmentIndex_ < segments.size()) {
            const std::int64_t length = segmentLength(segments[segmentIndex_]);
            if (remaining < length) {
                break;
            }
            remaining -= length;
            ++segmentIndex_;
        }
        segmentOffset_ = remaining;
        position_ = offset;
        return true;
    }

private:
    static std::int64_t segmentLength(const HttpBody::Segment& segment) {
        if (const auto* bytes = std::get_if<QByteArray>(&segment)) {
            return bytes->size();
        }
        return std::get<FileRange>(segment).length;
    }

    std::int64_t readFile(const FileRange& range, char* buffer, std::size_t capacity) {
        const std::int64_t left = range.length - segmentOffset_;
        if (left <= 0) {
            return 0;
        }
        if (!file_.valid()) {
            file_.reset(::open(range.path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC));
            if (!file_.valid()) {
                failure_ = QStringLiteral("Could not open file for upload: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
                return -1;
            }
        }
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(capacity)));
        ssize_t got;
        do {
            got = ::pread(file_.get(), buffer, wanted, static_cast<off_t>(range.offset + segmentOffset_));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            failure_ =
                QStringLiteral("Could not read file for upload: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
        if (got == 0) {
            failure_ = QStringLiteral("The file for upload ended early");
            return -1;
        }
        return got;
    }

    void nextSegment() {
        file_.reset();
        ++segmentIndex_;
        segmentOffset_ = 0;
    }

    const HttpBody& body_;
    const std::int64_t total_;
    std::size_t segmentIndex_ = 0;
    std::int64_t segmentOffset_ = 0;
    std::int64_t position_ = 0;
    FileDescriptor file_;  // the file of the current segment, opened at its first read
    QString failure_;
};

struct Transfer {
    explicit Transfer(const HttpRequest& r) : request(r), reader(r.body) {}

    const HttpRequest& request;
    BodyReader reader;
    HttpResponse response;
    Clock::time_point lastActivity = Clock::now();
    // Sends of the request so far (a redirect sends it again), and whether an
    // answer began since the last one.
    int sends = 0;
    bool answered = false;
    bool refusedResend = false;
};

size_t onRead(char* buffer, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const std::int64_t produced = transfer->reader.read(buffer, size * count);
    if (produced < 0) {
        return CURL_READFUNC_ABORT;
    }
    if (produced > 0) {
        transfer->lastActivity = Clock::now();
        if (transfer->request.onUploadProgress) {
            transfer->request.onUploadProgress(transfer->reader.position(), transfer->reader.total());
        }
    }
    return static_cast<size_t>(produced);
}

int onSeek(void* context, curl_off_t offset, int origin) {
    auto* transfer = static_cast<Transfer*>(context);
    if (origin != SEEK_SET || !transfer->reader.seek(offset)) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    return CURL_SEEKFUNC_OK;
}

size_t onWrite(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    transfer->response.body.append(data, static_cast<qsizetype>(size * count));
    transfer->lastActivity = Clock::now();
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    transfer->lastActivity = Clock::now();
    if (line.startsWith("HTTP/")) {
        transfer->answered = true;
        // A new status line (interim answer or redirect): only the last answer's headers count.
        transfer->response.headers.clear();
    } else if (const auto colon = line.indexOf(':'); colon > 0) {
        transfer->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// libcurl sends a request again on a fresh connection when a reused one closed
// before any answer. The server may have acted on it already, so that second
// send is refused and the request fails as a lost connection, as it would have
// on a connection of its own.
int beforeSend(void* context, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(context);
    if (transfer->sends > 0 && !transfer->answered) {
        transfer->refusedResend = true;
        return CURL_PREREQFUNC_ABORT;
    }
    ++transfer->sends;
    transfer->answered = false;
    return CURL_PREREQFUNC_OK;
}

NetworkError::Kind kindFor(CURLcode code, long osErrno) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetworkError::Kind::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ENETUNREACH || osErrno == ENETDOWN) {
            return NetworkError::Kind::notConnected;
        }
        return NetworkError::Kind::cannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return NetworkError::Kind::timedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return NetworkError::Kind::connectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return NetworkError::Kind::tls;
    default:
        return NetworkError::Kind::other;
    }
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void configureMethod(CURL* easy, const HttpRequest& request, std::int64_t bodySize) {
    const QByteArray method = request.method.toUpper();
    const bool sendsBody = !request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (sendsBody) {
        // One path for every body: libcurl pulls it through the read callback.
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bodySize));
        if (method != "PUT") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        }
    } else if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
}

long milliseconds(std::chrono::milliseconds value) {
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(value.count(), 0));
}

// Keeps an easy handle in a multi handle for one scope; removing it hands its
// connection back to the multi handle's cache (or closes it when unfinished).
class Attachment {
public:
    Attachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) { curl_multi_add_handle(multi_, easy_); }
    ~Attachment() { curl_multi_remove_handle(multi_, easy_); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

[[noreturn]] void throwCancelled() {
    throw NetworkError(NetworkError::Kind::cancelled, QStringLiteral("The request was cancelled."));
}

std::unique_ptr<curl_slist, ListDeleter> headerListOf(const HttpRequest& request) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
        const QByteArray line = value.isEmpty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.constData());
    }
    // No "100-continue" round trip before a body.
    list = curl_slist_append(list, "Expect:");
    return std::unique_ptr<curl_slist, ListDeleter>(list);
}

// Where the request goes, and what it may be led to: the address, the headers,
// the protocols, the redirects and the verification of the server.
void configureDestination(CURL* handle, const QByteArray& url, curl_slist* headers,
                          const QByteArray& certificateAuthorities) {
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never downgrades an https request to plain http.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, url.toLower().startsWith("https:") ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!certificateAuthorities.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, certificateAuthorities.constData());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
}

// How the bytes move: the shared connections, the time-outs, the buffer and
// the callbacks that feed the body and collect the answer into `transfer`.
void configureTransfer(CURL* handle, Transfer& transfer, ConnectionPool& pool, char* errorBuffer,
                       long uploadBufferBytes) {
    const HttpRequest& request = transfer.request;
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SHARE, pool.share());
    curl_easy_setopt(handle, CURLOPT_MAXAGE_CONN, static_cast<long>(ConnectionPool::maxIdle.count()));
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &beforeSend);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connectTimeout));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, milliseconds(request.totalTimeout));
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &onRead);
    curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, &onSeek);
    curl_easy_setopt(handle, CURLOPT_SEEKDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, uploadBufferBytes);
}

// Drives the transfer to its end on the leased multi handle; returns libcurl's
// result. Throws NetworkError on cancellation, on an idle time-out and when the
// multi handle itself fails.
CURLcode perform(CURLM* multiHandle, CURL* handle, Transfer& transfer) {
    const HttpRequest& request = transfer.request;
    const Attachment attached(multiHandle, handle);
    // Wakes the poll below at once when the caller cancels.
    std::stop_callback wake(request.stopToken, [multiHandle] { curl_multi_wakeup(multiHandle); });
    const auto idle = request.idleTimeout;
    int running = 1;
    transfer.lastActivity = Clock::now();
    while (true) {
        if (request.stopToken.stop_requested()) {
            throwCancelled();
        }
        const CURLMcode performed = curl_multi_perform(multiHandle, &running);
        if (performed != CURLM_OK) {
            throw NetworkError(NetworkError::Kind::other, QString::fromUtf8(curl_multi_strerror(performed)));
        }
        if (running == 0) {
            break;
        }
        if (idle.count() > 0 && Clock::now() - transfer.lastActivity >= idle) {
            throw NetworkError(NetworkError::Kind::timedOut,
                               QStringLiteral("No data moved for %1 ms.").arg(idle.count()));
        }
        curl_multi_poll(multiHandle, nullptr, 0, 50, nullptr);
    }
    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multiHandle, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
            result = message->data.result;
        }
    }
    return result;
}

// The error of a transfer that ended without an answer; our own causes first.
[[noreturn]] void throwFailure(CURLcode result, CURL* handle, const Transfer& transfer, const char* errorBuffer) {
    if (transfer.reader.failed()) {
        throw NetworkError(NetworkError::Kind::other, transfer.reader.failure());
    }
    if (transfer.refusedResend) {
        throw NetworkError(NetworkError::Kind::connectionLost,
                           QStringLiteral("The connection closed before an answer arrived."));
    }
    long osErrno = 0;
    curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osErrno);
    const QString detail =
        errorBuffer[0] != '\0' ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(result));
    throw NetworkError(kindFor(result, osErrno), detail);
}

}  // namespace

bool HttpClient::globalInit() {
    static const bool ready = [] {
        if (!libcurl_on_demand::load()) {
            return false;
        }
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    return ready;
}

HttpClient::HttpClient() : pool_(std::make_shared<ConnectionPool>()) {}

HttpClient::HttpClient(QByteArray certificateAuthoritiesFile)
    : pool_(std::make_shared<ConnectionPool>()), certificateAuthorities_(std::move(certificateAuthoritiesFile)) {}

void HttpClient::closeIdleConnections() const { pool_->closeIdle(); }

HttpResponse HttpClient::send(const HttpRequest& request) const {
    if (!globalInit()) {
        // Installed without its runtime library: every request says why, none crashes.
        throw NetworkError(NetworkError::Kind::other, QStringLiteral("The network library could not be loaded: %1.")
                                                          .arg(QString::fromLocal8Bit(libcurl_on_demand::failure())));
    }
    if (request.stopToken.stop_requested()) {
        throwCancelled();
    }
    rememberCredentialsOf(request);

    ConnectionPool& pool = *pool_;
    // Declared before the easy handle: the multi handle returns to the pool only
    // after the easy handle has left it.
    const ConnectionPool::Lease lease = pool.acquire(ConnectionPool::originOf(request.url));
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy || lease.multi() == nullptr) {
        throw NetworkError(NetworkError::Kind::other, QStringLiteral("Could not create a network transfer."));
    }

    Transfer transfer(request);
    // The URL, header and error buffers must outlive the transfer.
    const QByteArray url = request.url;
    const std::unique_ptr<curl_slist, ListDeleter> headers = headerListOf(request);
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* handle = easy.get();
    configureDestination(handle, url, headers.get(), certificateAuthorities_);
    configureTransfer(handle, transfer, pool, errorBuffer, uploadBufferBytes_);
    configureMethod(handle, request, transfer.reader.total());

    const CURLcode result = perform(lease.multi(), handle, transfer);
    if (result != CURLE_OK) {
        throwFailure(result, handle, transfer, errorBuffer);
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    return std::move(transfer.response);
}

}  // namespace vellomar
