/*
 * Tests BackendFrame, which runs upload and sign-in bodies on other threads and exposes their
 * state through pollProgress and signInOutcome. The Script class feeds steps to an upload body
 * through a mutex and condition variable, so the test decides exactly when a run advances. play
 * returns only after the run has carried out its step, so a poll right after play sees what that
 * step wrote. The frame's final write lands after the body returns, so settled polls for it. The
 * cases cover the first message, which statuses resist later reports, per-platform cancel records,
 * error wording, runs replaced by newer ones, and sign-ins replaced, cancelled or finished.
 */
#include "core/errors/facebook_error.h"
#include "backends/frame/backend_frame.h"
#include "backends/frame/task_cancelled.h"
#include "platform/http/network_error.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace vellomar;
using namespace std::chrono_literals;

namespace {

const QList<Platform> backendPlatforms = {Platform::facebook, Platform::instagram, Platform::linkedin,
                                          Platform::youtube};

// A run body the test drives one step at a time. A step returning an outcome
// ends the run with it; a step that throws ends it with that error.
class Script {
public:
    using Step = std::function<std::optional<UploadOutcome>(const UploadRun&)>;
    // Whether the run, between steps, ends as soon as its task is cancelled or
    // waits for the test's next step (to see what a winding-down run writes).
    enum class OnStop { end, keepTakingSteps };

    // The default, OnStop::end, lets a cancel end the run while it waits between steps.
    explicit Script(OnStop onStop = OnStop::end) : onStop_(onStop) {}

    // The body refers to this Script, so the Script must outlive every run started with it. Each
    // test therefore declares it before the frame.
    BackendFrame::RunBody body() {
        return [this](UploadRun& run) { return perform(run); };
    }

    // Hands the run its next step and waits until the run has carried it out.
    void play(Step step) {
        std::unique_lock lock(mutex_);
        // pushed_ numbers this step. Waiting for carriedOut_ to reach that number means this step
        // and every earlier one have run.
        const int target = ++pushed_;
        steps_.push_back(std::move(step));
        changed_.notify_all();
        // An ASSERT in a void helper returns only from play. The test goes on and its next check
        // reports the failure.
        ASSERT_TRUE(changed_.wait_for(lock, 10s, [&] { return carriedOut_ >= target; })) << "the run never took it";
    }

    static Step report(int percent, const char* message) {
        return [=](const UploadRun& run) {
            run.setProgress(percent, QString::fromUtf8(message));
            return std::nullopt;
        };
    }
    static Step succeed(const char* url) {
        return [=](const UploadRun&) { return UploadOutcome{QStringLiteral("Published!"), QString::fromUtf8(url)}; };
    }
    template <typename Error>
    static Step fail(Error error) {
        // The error is thrown by value from the run's thread, so the frame sees it as the body's
        // ending.
        return [=](const UploadRun&) -> std::optional<UploadOutcome> { throw error; };
    }
    // Waits as a run waits for the network: ends by cancellation.
    static Step waitLong() {
        return [](const UploadRun& run) -> std::optional<UploadOutcome> {
            // In these tests this step ends only by cancellation: the one-hour pause is never
            // meant to finish.
            run.pause(1h);
            return std::nullopt;
        };
    }

private:
    UploadOutcome perform(const UploadRun& run) {
        for (;;) {
            Step step;
            {
                std::unique_lock lock(mutex_);
                const auto hasStep = [&] { return !steps_.empty(); };
                // In end mode, the stop-token overload also wakes on a cancel and then returns
                // false. keepTakingSteps ignores the cancel, so a cancelled run can still be fed
                // steps. In either mode, no step within 10 s ends the run as cancelled.
                const bool got = onStop_ == OnStop::end ? changed_.wait_for(lock, run.stopToken(), 10s, hasStep)
                                                        : changed_.wait_for(lock, 10s, hasStep);
                if (!got) {
                    throw TaskCancelled();
                }
                step = std::move(steps_.front());
                steps_.pop_front();
            }
            std::optional<UploadOutcome> outcome;
            // The step is marked carried out whether it returns or throws; otherwise play would
            // wait its full 10 s after a failing step.
            try {
                outcome = step(run);
            } catch (...) {
                markCarriedOut();
                throw;
            }
            markCarriedOut();
            // A step with no outcome, such as a report, goes back to waiting for the next step.
            if (outcome) {
                return *outcome;
            }
        }
    }
    void markCarriedOut() {
        std::lock_guard lock(mutex_);
        ++carriedOut_;
        // Notifying under the same mutex wakes play, which rechecks carriedOut_.
        changed_.notify_all();
    }

    const OnStop onStop_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Step> steps_;
    int pushed_ = 0;
    int carriedOut_ = 0;
};

// Builds an expected record in field order: status, percent, message, url, raw error.
BackendProgress record(const char* status, int percent, const QString& message, const QString& url = {},
                       std::optional<QString> rawError = std::nullopt) {
    return {QString::fromUtf8(status), percent, message, url, std::move(rawError)};
}

// The record after a run's final write, which lands shortly after its last step.
BackendProgress settled(const BackendFrame& frame, const BackendProgress& before) {
    // Polls every 1 ms, for about 5 s at most, until the record moves off `before`. If it never
    // moves, the unchanged record is returned and the caller's assertion shows it.
    for (int i = 0; i < 5000 && frame.pollProgress() == before; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    return frame.pollProgress();
}

const QString cancelled = QStringLiteral("Cancelled.");

}  // namespace

// Each startUpload writes the platform's first message at once, even when the last run ended in
// done or error.
TEST(BackendFrame, UploadShowsTheFirstMessageAtOnceWhateverCameBefore) {
    for (const Platform platform : backendPlatforms) {
        const BackendProfile& profile = BackendProfile::of(platform);
        SCOPED_TRACE(rawValue(platform).toStdString());
        Script script;
        BackendFrame frame(profile);
        const BackendProgress first = record("uploading", 0, profile.firstMessage);

        frame.startUpload(script.body());
        // A poll right after startUpload already shows the first message: the frame writes it
        // before the body takes any step.
        EXPECT_EQ(frame.pollProgress(), first);
        script.play(Script::succeed("https://example.com/post"));
        ASSERT_EQ(settled(frame, first).status, "done");

        frame.startUpload(script.body());
        EXPECT_EQ(frame.pollProgress(), first) << "after done";
        script.play(Script::fail(FacebookError::noPage()));
        ASSERT_EQ(settled(frame, first).status, "error");

        frame.startUpload(script.body());
        EXPECT_EQ(frame.pollProgress(), first) << "after error";
    }
}

TEST(BackendFrame, FirstMessagesFollowThePlatformTable) {
    EXPECT_EQ(BackendProfile::of(Platform::facebook).firstMessage, QStringLiteral("Starting upload\u2026"));
    EXPECT_EQ(BackendProfile::of(Platform::instagram).firstMessage, QStringLiteral("Starting upload\u2026"));
    EXPECT_EQ(BackendProfile::of(Platform::linkedin).firstMessage, QStringLiteral("Connecting to LinkedIn\u2026"));
    EXPECT_EQ(BackendProfile::of(Platform::youtube).firstMessage, QStringLiteral("Connecting to YouTube\u2026"));
}

TEST(BackendFrame, ReportsHoldOnlyDoneErrorAndCancelled) {
    const std::pair<const char*, bool> cases[] = {
        {"idle", false}, {"uploading", false}, {"done", true},
        {"error", true}, {"cancelled", true},  {"Done", false},  // status words are compared exactly
    };
    // applyReport leaves done, error and cancelled records untouched. Any other status, such as
    // idle 7 "before", becomes uploading 40 with the new message, and the url and raw error are
    // cleared.
    for (const auto& [status, holds] : cases) {
        const BackendProgress before = record(status, 7, QStringLiteral("before"), QStringLiteral("u"), "raw");
        BackendProgress after = before;
        BackendFrame::applyReport(after, 40, QStringLiteral("Uploading\u2026"));
        EXPECT_EQ(after, holds ? before : record("uploading", 40, QStringLiteral("Uploading\u2026"))) << status;
    }
}

TEST(BackendFrame, ARunReportsUntilCancelledAndAgainAfterAReset) {
    // keepTakingSteps lets the test keep feeding the run after cancelUpload, to see whether its
    // reports still land.
    Script script(Script::OnStop::keepTakingSteps);
    BackendFrame frame(BackendProfile::of(Platform::linkedin));
    frame.startUpload(script.body());
    script.play(Script::report(30, "Uploading video\u2026"));
    EXPECT_EQ(frame.pollProgress(), record("uploading", 30, QStringLiteral("Uploading video\u2026")));

    // Cancelling requests stop, but a step that does not wait goes on reporting.
    frame.cancelUpload();
    script.play(Script::report(40, "late"));
    // The late report at 40 is held off because "cancelled" is one of the statuses a report cannot
    // replace.
    EXPECT_EQ(frame.pollProgress(), record("cancelled", 0, cancelled));

    frame.resetProgress();
    EXPECT_EQ(frame.pollProgress(), BackendProgress::initial());
    script.play(Script::report(50, "later"));
    // After a reset, the record is no longer a held status, so the same still-running run's
    // reports show again.
    EXPECT_EQ(frame.pollProgress(), record("uploading", 50, QStringLiteral("later")));
    // With the cancel already requested, this wait ends the run instead of leaving it parked for
    // steps.
    script.play(Script::waitLong());
}

TEST(BackendFrame, AFinalWriteReplacesAReset) {
    Script script;
    BackendFrame frame(BackendProfile::of(Platform::facebook));
    frame.startUpload(script.body());
    frame.resetProgress();
    // A reset right after the start does not stop the run: its success still writes done 100 with
    // the URL.
    script.play(Script::succeed("https://example.com/reel/1"));
    EXPECT_EQ(settled(frame, BackendProgress::initial()),
              record("done", 100, QStringLiteral("Published!"), QStringLiteral("https://example.com/reel/1")));
}

TEST(BackendFrame, CancelWithNoUploadEverRunWritesTheCancelRecord) {
    const std::pair<Platform, const char*> cases[] = {
        {Platform::facebook, "cancelled"},
        {Platform::instagram, "cancelled"},
        {Platform::linkedin, "cancelled"},
        {Platform::youtube, "idle"},
    };
    for (const auto& [platform, status] : cases) {
        BackendFrame frame(BackendProfile::of(platform));
        frame.cancelUpload();
        // Even with no run, cancelUpload writes the cancel message. YouTube pairs that message
        // with "idle" instead of "cancelled".
        EXPECT_EQ(frame.pollProgress(), record(status, 0, cancelled)) << rawValue(platform).toStdString();
        frame.resetProgress();
        EXPECT_EQ(frame.pollProgress(), BackendProgress::initial());
    }
}

TEST(BackendFrame, ACancelledRunEndsWithThePlatformsStatus) {
    // cancelUpload writes one status, the run's own ending (after the service's reset) another.
    const std::tuple<Platform, const char*, const char*> cases[] = {
        {Platform::facebook, "cancelled", "cancelled"},
        {Platform::instagram, "cancelled", "idle"},
        {Platform::linkedin, "cancelled", "cancelled"},
        {Platform::youtube, "idle", "cancelled"},
    };
    // cancelStatus is what cancelUpload writes. runStatus is what the run itself writes as it ends
    // after the reset. Instagram's run ends as idle, and YouTube's cancel writes idle.
    for (const auto& [platform, cancelStatus, runStatus] : cases) {
        SCOPED_TRACE(rawValue(platform).toStdString());
        Script script(Script::OnStop::keepTakingSteps);
        BackendFrame frame(BackendProfile::of(platform));
        frame.startUpload(script.body());
        script.play(Script::report(20, "Uploading…"));
        frame.cancelUpload();
        EXPECT_EQ(frame.pollProgress(), record(cancelStatus, 0, cancelled));
        frame.resetProgress();
        script.play(Script::waitLong());  // the run's next wait notices the cancel
        // The comparison base is initial() because the reset put the record there before the run's
        // final write.
        EXPECT_EQ(settled(frame, BackendProgress::initial()), record(runStatus, 0, cancelled));
    }
}

TEST(BackendFrame, AnErrorEndingCarriesTheUserSentenceAndTheRawText) {
    const QString noPage = QStringLiteral("No Facebook Page connected. Tap 'Find Facebook Pages' in Settings.");
    const QString fallback = BackendProfile::of(Platform::facebook).fallback;
    // A FacebookError carries its own sentence as both the message and the raw text. Other errors
    // show a user sentence (network loss) or the profile fallback, with the error's own text kept
    // as raw.
    const std::tuple<Script::Step, QString, QString> cases[] = {
        {Script::fail(FacebookError::noPage()), noPage, noPage},
        {Script::fail(NetworkError(NetworkError::Kind::connectionLost, QStringLiteral("Connection reset by peer"))),
         QStringLiteral("No internet connection \u2014 check your network and try again."),
         QStringLiteral("Connection reset by peer")},
        // A transfer that reports "cancelled" without the task being cancelled is an error.
        {Script::fail(NetworkError(NetworkError::Kind::cancelled, QStringLiteral("aborted"))), fallback,
         QStringLiteral("aborted")},
        {Script::fail(std::runtime_error("unexpected JSON")), fallback, QStringLiteral("unexpected JSON")},
    };
    for (const auto& [step, message, raw] : cases) {
        Script script;
        BackendFrame frame(BackendProfile::of(Platform::facebook));
        frame.startUpload(script.body());
        const BackendProgress first = frame.pollProgress();
        script.play(step);
        EXPECT_EQ(settled(frame, first), record("error", 0, message, QString(), raw)) << raw.toStdString();
    }
}

TEST(BackendFrame, ASupersededRunNeverWritesIntoTheNewerUpload) {
    const std::pair<const char*, Script::Step> endings[] = {
        {"success", Script::succeed("https://example.com/old")},
        {"error", Script::fail(FacebookError::uploadFailed(QStringLiteral("old")))},
        {"cancellation", Script::waitLong()},
    };
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        // The older run keeps taking steps after being replaced, so its later reports and ending
        // can be checked against the newer run's record.
        Script older(Script::OnStop::keepTakingSteps);
        Script newer;
        BackendFrame frame(BackendProfile::of(Platform::facebook));
        frame.startUpload(older.body());
        older.play(Script::report(60, "old run"));

        frame.startUpload(newer.body());
        const BackendProgress first = frame.pollProgress();
        older.play(Script::report(70, "old run, still going"));
        // The older run's report, made after the newer start, leaves the newer first message in
        // place.
        EXPECT_EQ(frame.pollProgress(), first);
        newer.play(Script::report(10, "new run"));
        older.play(Script::report(80, "old run, still going"));
        EXPECT_EQ(frame.pollProgress(), record("uploading", 10, QStringLiteral("new run")));

        newer.play(Script::succeed("https://example.com/new"));
        const BackendProgress done =
            record("done", 100, QStringLiteral("Published!"), QStringLiteral("https://example.com/new"));
        // The base is the newer run's last report; settling waits for its done write before the
        // older run ends.
        ASSERT_EQ(settled(frame, record("uploading", 10, QStringLiteral("new run"))), done);
        older.play(ending);
        // Only after the join is it certain that the older run's ending had its chance to write
        // and did not.
        frame.shutdown();  // waits until the older run has ended
        EXPECT_EQ(frame.pollProgress(), done);
    }
}

TEST(BackendFrame, ANewSignInOrACancelEndsTheWaitingOneAndSilencesIt) {
    BackendFrame frame(BackendProfile::of(Platform::linkedin));
    std::mutex mutex;
    std::condition_variable ended;
    QStringList log;
    auto signIn = [&](QString name) {
        // Each sign-in waits until cancelled, then records whether ifCurrent still ran for it: its
        // bool result says whether the task was current.
        return [&, name](const TaskContext& task) {
            try {
                task.pause(1h);
            } catch (const TaskCancelled&) {
                const bool wrote = task.ifCurrent([] {});
                std::lock_guard lock(mutex);
                log << name + (wrote ? " current" : " stale");
                ended.notify_all();
                throw;
            }
        };
    };
    auto waitForLines = [&](qsizetype count) {
        std::unique_lock lock(mutex);
        return ended.wait_for(lock, 10s, [&] { return log.size() >= count; });
    };

    frame.startSignIn(signIn(QStringLiteral("first")));
    // Starting the second sign-in ends the first, which finds itself stale. Cancelling then ends
    // the second, stale as well.
    frame.startSignIn(signIn(QStringLiteral("second")));
    ASSERT_TRUE(waitForLines(1));
    frame.cancelSignIn();
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(log, QStringList({QStringLiteral("first stale"), QStringLiteral("second stale")}));

    bool wrote = false;
    // A sign-in that runs to the end while no newer one has started is still current.
    frame.startSignIn([&](const TaskContext& task) {
        wrote = task.ifCurrent([] {});
        std::lock_guard lock(mutex);
        log << QStringLiteral("third done");
        ended.notify_all();
    });
    ASSERT_TRUE(waitForLines(3));
    EXPECT_TRUE(wrote);
}

TEST(BackendFrame, TheSignInOutcomeIsThatOfTheCurrentSignInOnly) {
    BackendFrame frame(BackendProfile::of(Platform::instagram));
    // Polls every 5 ms, up to 1000 times, because outcomes are written from the task's thread.
    const auto eventually = [&](const SignInOutcome& expected) {
        for (int i = 0; i < 1000 && frame.signInOutcome() != expected; ++i) {
            std::this_thread::sleep_for(5ms);
        }
        return frame.signInOutcome();
    };
    EXPECT_EQ(frame.signInOutcome(), SignInOutcome());

    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    const auto waitForRelease = [&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    };
    frame.startSignIn([&](const TaskContext&) {
        waitForRelease();
        throw FacebookError::apiError(QStringLiteral("Code expired"));
    });
    // While the body is blocked, the outcome reads waitingOne.
    EXPECT_EQ(frame.signInOutcome(), SignInOutcome::waitingOne());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // The thrown error's text becomes the failure message, prefixed as shown.
    EXPECT_EQ(eventually(SignInOutcome::failedWith(QStringLiteral("Facebook API error: Code expired"))),
              SignInOutcome::failedWith(QStringLiteral("Facebook API error: Code expired")));

    frame.startSignIn([](const TaskContext&) {});
    EXPECT_EQ(eventually(SignInOutcome::storedOne()), SignInOutcome::storedOne());

    // A cancelled sign-in that still finishes its work reports nothing.
    std::atomic_bool cancelled = false;
    // This body ignores cancellation and returns normally once stop is requested. The outcome
    // still goes back to the default rather than storedOne.
    frame.startSignIn([&](const TaskContext& task) {
        while (!task.stopRequested()) {
            std::this_thread::sleep_for(1ms);
        }
        cancelled = true;
    });
    frame.cancelSignIn();
    // Joining the task means whatever it was going to report has been written.
    frame.shutdown();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(frame.signInOutcome(), SignInOutcome());
}
