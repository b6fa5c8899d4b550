/*
 * Lends libcurl multi handles per origin and takes them back for reuse. acquire first drops
 * expired entries, then takes the newest idle entry for the origin, or makes a new multi handle
 * limited to four connections. The Lease returns the handle through release when it is destroyed:
 * the handle is appended with a timestamp, and the oldest entry is dropped beyond eight. share
 * builds one DNS and TLS session cache on first call, guarded by one mutex per lock-data kind.
 * Entries leaving the pool are moved into local vectors, so their handles are cleaned up after
 * mutex_ is released.
 */
#include "platform/http/connection_pool.h"

#include <QUrl>

#include <algorithm>
#include <iterator>

namespace vellomar {
namespace {

// Enough for the few origins a process talks to; each entry holds a handful of sockets.
constexpr std::size_t maxIdleEntries = 8;
constexpr long connectionsPerEntry = 4;

}  // namespace

// A moved-from lease, or one whose handle could not be made, holds a null handle and returns
// nothing.
ConnectionPool::Lease::~Lease() {
    if (multi_) {
        pool_->release(std::move(origin_), std::move(multi_));
    }
}

ConnectionPool::~ConnectionPool() {
    // The connections go before the cache their transfers used.
    idle_.clear();
    if (share_ != nullptr) {
        curl_share_cleanup(share_);
    }
}

CURLSH* ConnectionPool::share() {
    // If curl_share_init fails, share_ stays null and later calls return null without trying
    // again.
    std::call_once(shareMade_, [this] {
        share_ = curl_share_init();
        if (share_ != nullptr) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ConnectionPool::lock);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ConnectionPool::unlock);
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    });
    return share_;
}

void ConnectionPool::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // The mutex is chosen by data kind; shared and exclusive access requests both take it
    // exclusively.
    static_cast<ConnectionPool*>(self)->shareLocks_.at(static_cast<std::size_t>(data)).lock();
}

void ConnectionPool::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<ConnectionPool*>(self)->shareLocks_.at(static_cast<std::size_t>(data)).unlock();
}

QByteArray ConnectionPool::originOf(const QByteArray& url) {
    const QUrl parsed = QUrl::fromEncoded(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return {};
    }
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : 80);
    return (scheme + QStringLiteral("://") + parsed.host().toLower() + QLatin1Char(':') + QString::number(port))
        .toUtf8();
}

ConnectionPool::Lease ConnectionPool::acquire(const QByteArray& origin) {
    const auto now = Clock::now();
    std::vector<Idle> expired;  // closed after the lock is let go
    Multi found;
    {
        std::lock_guard guard(mutex_);
        takeExpired(now, expired);
        // An empty origin never matches an entry, so it always gets a new handle.
        if (!origin.isEmpty()) {
            // The search runs from the back, so the most recently returned match is the one
            // reused.
            const auto match =
                std::find_if(idle_.rbegin(), idle_.rend(), [&](const Idle& entry) { return entry.origin == origin; });
            if (match != idle_.rend()) {
                found = std::move(match->multi);
                // std::next(match).base() turns the reverse iterator into a forward iterator to
                // the same element.
                idle_.erase(std::next(match).base());
            }
        }
    }
    if (!found) {
        found.reset(curl_multi_init());
        if (found) {
            curl_multi_setopt(found.get(), CURLMOPT_MAXCONNECTS, connectionsPerEntry);
        }
    }
    return Lease(*this, origin, std::move(found));
}

void ConnectionPool::release(QByteArray origin, Multi multi) {
    const auto now = Clock::now();
    std::vector<Idle> dropped;
    {
        std::lock_guard guard(mutex_);
        takeExpired(now, dropped);
        idle_.push_back({std::move(origin), std::move(multi), now});
        // At most one entry is added per call, so dropping the front entry, which is the oldest,
        // keeps the list at eight entries or fewer.
        if (idle_.size() > maxIdleEntries) {
            dropped.push_back(std::move(idle_.front()));
            idle_.erase(idle_.begin());
        }
    }
}

void ConnectionPool::takeExpired(Clock::time_point now, std::vector<Idle>& expired) {
    // stable_partition keeps the fresh entries at the front in their existing order, so the newest
    // entry stays last.
    const auto stale = std::stable_partition(idle_.begin(), idle_.end(),
                                             [&](const Idle& entry) { return now - entry.since <= maxIdle; });
    std::move(stale, idle_.end(), std::back_inserter(expired));
    idle_.erase(stale, idle_.end());
}

void ConnectionPool::closeIdle() {
    std::vector<Idle> closing;
    {
        std::lock_guard guard(mutex_);
        // The swapped-out handles are cleaned up when `closing` leaves scope, outside the lock.
        closing.swap(idle_);
    }
}

}  // namespace vellomar
