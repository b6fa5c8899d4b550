/*
 * Runs LaunchTask over the window fixture's services and notification center. A run asks for
 * notification authorization once and asks the YouTube, Facebook and LinkedIn backends in turn
 * whether they are configured, whether or not notifications are granted. The fixture builds the
 * task lazily, after the window, and keeps it, so later runs reach the same task.
 */
#include "app/launch_task.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;
using ::testing::InSequence;
using ::testing::Return;

namespace {

struct LaunchFixture : WindowFixture {
    LaunchTask& task() {
        // The window comes first; the task is built once, so a second task() call returns the task
        // that already ran.
        window();
        if (!launch) {
            launch = std::make_unique<LaunchTask>(LaunchTask::Services{&center, services()});
        }
        return *launch;
    }
    std::unique_ptr<LaunchTask> launch;
};

}  // namespace

TEST(LaunchTask, WithNoAccountEveryServiceEndsNotConfiguredAndTheInstagramTokenMissing) {
    LaunchFixture fixture;
    settled(fixture.task().run());
    EXPECT_EQ(fixture.center.authorizationRequests(), 1);
    EXPECT_FALSE(fixture.instagram->configured());
    EXPECT_FALSE(fixture.youtube->configured());
    EXPECT_FALSE(fixture.facebook->configured());
    EXPECT_FALSE(fixture.linkedin->configured());
    EXPECT_EQ(fixture.instagram->tokenInfo().status, TokenStatus::missing);
}

TEST(LaunchTask, RefusedNotificationsStillRefreshEveryServiceInOrderOnce) {
    LaunchFixture fixture;
    fixture.center.setGrants(false);
    {
        // InSequence with WillOnce fails the test if a backend is asked out of this order or more
        // than once across both runs.
        InSequence order;
        EXPECT_CALL(*fixture.youtubeBackend, isConfigured()).WillOnce(Return(true));
        EXPECT_CALL(*fixture.facebookBackend, isConfigured()).WillOnce(Return(true));
        EXPECT_CALL(*fixture.linkedinBackend, isConfigured()).WillOnce(Return(true));
    }
    QFuture<void> first = fixture.task().run();
    QFuture<void> second = fixture.task().run();  // the task does not repeat
    settled(first);
    settled(second);
    // One authorization request over two runs shows the second run did not begin the sequence
    // again.
    EXPECT_EQ(fixture.center.authorizationRequests(), 1);
    EXPECT_TRUE(fixture.youtube->configured());
    EXPECT_TRUE(fixture.facebook->configured());
    EXPECT_TRUE(fixture.linkedin->configured());
}
