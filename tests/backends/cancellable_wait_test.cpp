/*
 * Tests for CancellableWait: how it pauses through an injected sleeper and clock or through the
 * real ones, and how it turns a stop request into TaskCancelled. A stop can come before a pause,
 * during one, or while an HTTP send stalls. Only a stop may become TaskCancelled; a refused
 * connection must still surface as a NetworkError.
 */
#include "backends/frame/cancellable_wait.h"
#include "backends/frame/task_cancelled.h"

#include "fakes/dropping_server.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vellomar;
using namespace std::chrono_literals;

namespace {

// True only when the call throws TaskCancelled; a normal return gives false, and any other
// exception propagates out of the test.
template <typename Call>
bool endsByCancellation(Call&& call) {
    try {
        call();
    } catch (const TaskCancelled&) {
        return true;
    }
    return false;
}

// Requests stop on `source` shortly after it is made, from another thread.
class StopSoon {
public:
    // The lambda holds `source` by reference, so the source must outlive this object.
    explicit StopSoon(std::stop_source& source)
        : thread_([&source] {
              // The delay lets the caller's pause or send start before the stop arrives.
              std::this_thread::sleep_for(30ms);
              source.request_stop();
          }) {}

private:
    // A std::jthread joins on destruction, so leaving the scope waits for the stop to have been
    // requested.
    std::jthread thread_;
};

}  // namespace

TEST(CancellableWait, PausesThroughTheInjectedSleeperAndChecksStopAroundIt) {
    std::vector<std::chrono::milliseconds> slept;
    std::stop_source source;
    const CancellableWait waits(
        [&](std::chrono::milliseconds duration, std::stop_token) {
            slept.push_back(duration);
            if (slept.size() == 2) {
                source.request_stop();  // a cancel that arrives during the pause
            }
        },
        [] { return QDateTime(); });

    // The first pause sleeps normally. The second one sleeps, the stop arrives inside the sleeper,
    // and the stop is checked after it returns. The third finds the stop already set and throws
    // before it reaches the sleeper.
    waits.pause(3s, source.get_token());
    EXPECT_TRUE(endsByCancellation([&] { waits.pause(5s, source.get_token()); }));
    EXPECT_TRUE(endsByCancellation([&] { waits.pause(7s, source.get_token()); }));
    EXPECT_EQ(slept, (std::vector<std::chrono::milliseconds>{3s, 5s})) << "no pause once stop was requested";
}

TEST(CancellableWait, ARealPauseEndsAtItsTimeOrAtOnceWhenStopped) {
    const CancellableWait waits;
    std::stop_source source;
    const auto start = std::chrono::steady_clock::now();
    waits.pause(20ms, source.get_token());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);

    const StopSoon stopSoon(source);
    EXPECT_TRUE(endsByCancellation([&] { waits.pause(1h, source.get_token()); }));
    // A 10s bound is far below the 1h asked for, so passing proves the stop cut the pause short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(CancellableWait, AStoppedTransferBecomesTaskCancelledAndOtherFailuresStayNetworkErrors) {
    const CancellableWait waits;
    const HttpClient client;
    // Reads the request and never answers: a stalled server.
    const vellomar::testing::DroppingServer stalled(std::size_t(1) << 30);
    std::stop_source source;
    HttpRequest request;
    request.url = stalled.url("/upload");
    const StopSoon stopSoon(source);
    // The stalled server never answers, so only the stop can end this send.
    EXPECT_TRUE(endsByCancellation([&] { waits.send(client, request, source.get_token()); }));

    // Nothing listens on that port, so the connection is refused.
    request.url = "http://127.0.0.1:" + QByteArray::number(vellomar::testing::unusedLoopbackPort()) + "/";
    try {
        // A default std::stop_token can never be stopped, so the failure cannot come out as a
        // cancellation.
        waits.send(client, request, std::stop_token());
        FAIL() << "a refused connection must fail";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::cannotConnect);
    }
}
