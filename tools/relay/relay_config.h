#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vellomar {

struct RelayConfig {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0: any free port
    std::filesystem::path storage;
    // The address platforms fetch stored files from; empty: http://host:port.
    std::string publicUrl;
    std::string token;

    // Part n lands at (n - 1) * partBytes in the file: every part but the last has exactly this size.
    std::int64_t partBytes = 5'242'880;
    // Bodies of the JSON calls (a complete call lists up to 10,000 parts).
    std::size_t maxJsonBytes = 1'048'576;
    // What one read of a part's body takes in; it is written to disk before the next read.
    std::size_t partReadBytes = 262'144;
    // Part bytes in memory at once, all parts together: a part whose bytes arrive when this is
    // used up leaves them in the kernel until room frees, rather than growing the process.
    std::size_t partMemoryBytes = 16 * 1'048'576;

    // What one request may send before anything is checked.
    std::size_t maxHeaderBytes = 8192;
    std::size_t maxHeaderFields = 64;

    // Open connections; above this the idle ones, then the ones still sending headers, are closed first.
    std::size_t maxConnections = 1000;
    // Connections serving a token request other than a poll (uploads, deletions); further ones get
    // 503. The rest of maxConnections stays for sign-in callbacks and polls. 0: nine tenths.
    std::size_t maxUploadConnections = 0;
    // A connection waiting for its next request.
    std::chrono::milliseconds idleTimeout{30'000};
    // From the first byte of a request to the end of its headers.
    std::chrono::milliseconds headerTimeout{10'000};
    // Bodies and answers must move at least this fast on average, with this much slack.
    std::size_t minBytesPerSecond = 1024;
    std::chrono::milliseconds paceSlack{20'000};
    int threads = 4;
    // Threads that finish uploads (flush to disk, rename), away from the ones serving connections.
    int completionThreads = 2;
    // Flushes a file to disk; empty: fsync. Tests slow it down.
    std::function<int(int fd)> syncFile;
    // Answer bytes a connection may keep waiting in the kernel: a thousand clients that never
    // read must not push the host into socket-memory pressure, which slows every transfer.
    int sendBufferBytes = 256 * 1024;
    // A file answer that has gone out this fast over its first bytes may keep more, so that a
    // reader on the same host (a front end) is not woken for every few hundred kilobytes; only
    // this many connections at a time.
    int fastSendBufferBytes = 4 * 1024 * 1024;
    std::size_t maxFastReaders = 16;
    std::int64_t fastReaderBytes = 8 * 1024 * 1024;
    std::int64_t fastReaderBytesPerSecond = 64 * 1024 * 1024;

    // Uploads open at once: each may hold a sparse file of up to 10,000 parts. Past this, a start gets 503.
    std::size_t maxOpenUploads = 64;
    // Open uploads are dropped after this long without a part; stored files after this age.
    std::chrono::seconds uploadExpiry{std::chrono::hours(1)};
    std::chrono::seconds fileExpiry{std::chrono::hours(24)};
    std::chrono::milliseconds sweepInterval{60'000};

    std::chrono::seconds codeLifetime{600};
    // Sign-ins the app is polling for.
    std::size_t maxAwaitedSignIns = 1000;
    // Callbacks for states no poll asked for yet: the oldest make way.
    std::size_t maxUnclaimedCodes = 64;

    static constexpr std::size_t minimumTokenLength = 32;
};

}  // namespace vellomar
