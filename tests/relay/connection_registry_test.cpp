#include "fakes/watchdog.h"
#include "relay/connection_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

using namespace vellomar;
using namespace std::chrono_literals;

namespace {

// Leaves the registry when its last owner lets go, as a relay connection does.
class ChurnedConnection : public ClosableConnection {
public:
    ChurnedConnection(ConnectionRegistry& registry, ConnectionStage stage) : registry_(registry) { stage_ = stage; }
    ~ChurnedConnection() override {
        if (id != 0) registry_.remove(id);
    }
    void close() override {}

    std::uint64_t id = 0;

private:
    ConnectionRegistry& registry_;
};

}  // namespace

// Connections come and go on several threads while the registry is full and
// another thread counts stages: whichever scan holds a connection's last copy
// must not run its destructor, which leaves the registry, under the registry's lock.
TEST(ConnectionRegistry, ChurnAtCapacityWhileCountingNeverDeadlocks) {
    constexpr std::size_t capacity = 16;
    constexpr int threads = 6;
    constexpr int rounds = 20'000;
    ConnectionRegistry registry(capacity);
    std::atomic<bool> churning{true};

    vellomar::testing::finishesWithin(60s, "churning the registry at capacity", [&] {
        std::thread counter([&] {
            while (churning) {
                for (int stage = 0; stage <= static_cast<int>(ConnectionStage::trusted); ++stage) {
                    EXPECT_LE(registry.countAt(static_cast<ConnectionStage>(stage)), capacity);
                }
            }
        });
        std::vector<std::thread> churners;
        for (int t = 0; t < threads; ++t) {
            churners.emplace_back([&, t] {
                std::deque<std::shared_ptr<ChurnedConnection>> held;
                for (int round = 0; round < rounds; ++round) {
                    const auto stage = static_cast<ConnectionStage>((round + t) % 5);
                    auto connection = std::make_shared<ChurnedConnection>(registry, stage);
                    connection->id = registry.admit(connection);
                    if (connection->id == 0) continue;
                    held.push_back(std::move(connection));
                    // Each thread keeps a few, so together they stay over the cap.
                    if (held.size() > 3) held.pop_front();
                }
            });
        }
        for (auto& churner : churners) churner.join();
        churning = false;
        counter.join();
    });

    EXPECT_LE(registry.size(), capacity);
}

// Room goes to the newcomer by closing the oldest of the least valuable stage;
// when every other connection is serving the app, the newcomer is refused.
TEST(ConnectionRegistry, AFullRegistryClosesTheOldestOfTheLowestStageOrRefuses) {
    struct Recorded : ClosableConnection {
        explicit Recorded(ConnectionStage stage) { stage_ = stage; }
        void close() override { closed = true; }
        bool closed = false;
    };
    ConnectionRegistry registry(3);
    const auto answering = std::make_shared<Recorded>(ConnectionStage::answering);
    const auto olderHeaders = std::make_shared<Recorded>(ConnectionStage::readingHeaders);
    const auto newerHeaders = std::make_shared<Recorded>(ConnectionStage::readingHeaders);
    for (const auto& connection : {answering, olderHeaders, newerHeaders}) {
        ASSERT_NE(registry.admit(connection), 0u);
    }

    ASSERT_NE(registry.admit(std::make_shared<Recorded>(ConnectionStage::trusted)), 0u);
    EXPECT_TRUE(olderHeaders->closed);
    EXPECT_FALSE(newerHeaders->closed);
    EXPECT_FALSE(answering->closed);
    EXPECT_EQ(registry.size(), 3u);

    ConnectionRegistry serving(1);
    const auto app = std::make_shared<Recorded>(ConnectionStage::trusted);
    ASSERT_NE(serving.admit(app), 0u);
    EXPECT_EQ(serving.admit(std::make_shared<Recorded>(ConnectionStage::idle)), 0u);
    EXPECT_FALSE(app->closed);
}
