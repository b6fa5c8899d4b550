#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace vellomar {

// Keeps the connections of finished requests open for the next request to the
// same origin, and shares DNS answers and TLS sessions between the requests of
// the clients that hold it. libcurl cannot share one connection cache between
// threads that run at once, so each transfer leases a whole multi handle (with
// the connections it holds) and hands it back when done.
class ConnectionPool {
public:
    // Calls nothing of libcurl: the library may not be loaded yet.
    ConnectionPool() = default;
    // Closes the kept connections. No transfer may still hold a lease.
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    using Clock = std::chrono::steady_clock;

    struct MultiDeleter {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    using Multi = std::unique_ptr<CURLM, MultiDeleter>;

    // One multi handle lent to one transfer; returns to the pool when destroyed.
    class Lease {
    public:
        Lease(ConnectionPool& pool, QByteArray origin, Multi multi)
            : pool_(&pool), origin_(std::move(origin)), multi_(std::move(multi)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();

        CURLM* multi() const { return multi_.get(); }

    private:
        ConnectionPool* pool_;
        QByteArray origin_;
        Multi multi_;
    };

    // "scheme://host:port" of an absolute URL, lower case; empty when it has none.
    static QByteArray originOf(const QByteArray& url);

    // Idle connections older than this are not reused: shorter than the common
    // five-second keep-alive of servers, so a request seldom goes out on a
    // connection the server is closing at that moment.
    static constexpr std::chrono::seconds maxIdle{4};

    // The multi handle last used for this origin, or a new one. Null when libcurl cannot make one.
    Lease acquire(const QByteArray& origin);
    // The DNS and TLS session cache to set on every transfer, made at the first
    // call; null when libcurl cannot make one.
    CURLSH* share();
    // Closes every kept connection that no request is using.
    void closeIdle();

private:
    struct Idle {
        QByteArray origin;
        Multi multi;
        Clock::time_point since;
    };

    void release(QByteArray origin, Multi multi);
    // Moves out, under the lock, the entries too old to reuse.
    void takeExpired(Clock::time_point now, std::vector<Idle>& expired);

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlock(CURL*, curl_lock_data data, void* self);

    std::once_flag shareMade_;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks_;

    std::mutex mutex_;
    std::vector<Idle> idle_;  // most recently returned last
};

}  // namespace vellomar
