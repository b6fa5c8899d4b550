#include "app/local_instance_lock.h"
#include "core/fake_backends.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace vellomar;
using namespace std::chrono_literals;

namespace {

// What a process killed with SIGKILL leaves: its lock file, unlocked, and its bound socket file.
void leaveCrashedHolderBehind(const LocalInstanceLock& place) {
    QFile lock(place.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(place.socketPath());
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(socket, 1), 0);
    ::close(socket);
}

}  // namespace

TEST(LocalInstanceLock, ACrashLeavesNothingThatBlocksAStartAndALaterStartHandsOver) {
    QTemporaryDir folder;
    LocalInstanceLock first(folder.path());
    leaveCrashedHolderBehind(first);

    ASSERT_EQ(first.take(), LocalInstanceLock::Result::first) << first.failure().toStdString();
    // Only the user may reach the holder.
    EXPECT_EQ(QFile::permissions(first.socketPath()) &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    QSignalSpy activations(&first, &LocalInstanceLock::activationRequested);

    LocalInstanceLock later(folder.path());
    EXPECT_EQ(later.take(), LocalInstanceLock::Result::taken);
    // The later start blocks as it waits; the holder answers from its event loop.
    std::future<bool> handedOver = std::async(std::launch::async, [&] { return later.askHolderToActivate(20s); });
    EXPECT_TRUE(vellomar::testing::processEventsUntil([&] { return activations.count() == 1; }));
    EXPECT_TRUE(handedOver.get());
}

TEST(LocalInstanceLock, AHolderThatNeverAnswersEndsTheLaterStartWithASentence) {
    QTemporaryDir folder;
    LocalInstanceLock place(folder.path());
    // A holder that took the lock and then hung before it listened.
    const int held = ::open(QFile::encodeName(place.lockPath()).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    LocalInstanceLock later(folder.path());
    EXPECT_EQ(later.take(), LocalInstanceLock::Result::taken);
    EXPECT_FALSE(later.askHolderToActivate(300ms));
    EXPECT_THAT(later.failure().toStdString(), ::testing::StartsWith("Another Vellomar is running but could not be"));
    ::close(held);
}

TEST(LocalInstanceLock, AHungHolderWithAFullQueueStillEndsTheLaterStartInTime) {
    QTemporaryDir folder;
    LocalInstanceLock place(folder.path());
    const int held = ::open(QFile::encodeName(place.lockPath()).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // A holder that listens but no longer accepts, after earlier starts filled its queue.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(place.socketPath());
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> waiting;
    for (int tries = 0; tries < 64; ++tries) {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            break;
        }
        waiting.push_back(client);
    }

    // Asked on a thread of its own, so a connect that waits for ever fails the test instead of hanging it.
    auto asked = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = asked->get_future();
    std::thread([folder = folder.path(), asked] {
        LocalInstanceLock later(folder);
        later.take();
        asked->set_value(later.askHolderToActivate(300ms));
    }).detach();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(answer.get());

    for (const int client : waiting) ::close(client);
    ::close(listener);
    ::close(held);
}
