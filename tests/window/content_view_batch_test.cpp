/*
 * Tests the main window's upload batch: validation, dispatch of each selected platform, combining
 * backend results into one history event and notifications, and how the batch clears afterwards.
 * WindowFixture connects the accounts, fills the form, reports scripted backend progress and
 * advances a scheduler. Each test reads the batch through window().run(). Two tests use a history
 * on a real file whose folder is made read-only. A separate test checks that BatchRun refuses to
 * be built without every service.
 */
#include "fakes/permission_checks.h"
#include "window/batch_run.h"
#include "window_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using namespace std::chrono_literals;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Throw;
using testing::WindowFixture;

// Short names keep each case table to one line per row.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

// A backend record for a finished upload at 100 with the given link.
BackendProgress done(const char* url) { return testing::record("done", 100, QString(), QString::fromUtf8(url)); }

// An error record: the message is what notifications show, and the raw text is what the history
// stores, as youtubeError shows.
BackendProgress failed(const char* message, const char* raw) {
    return testing::record("error", 0, QString::fromUtf8(message), QString(), QString::fromUtf8(raw));
}

// A history on a real file in `data`, whose folder a test can make read-only.
UploadAnalyticsStore::Dependencies inFolder(const QTemporaryDir& data) {
    // Only the folder is set; the history file is created inside it.
    UploadAnalyticsStore::Dependencies dependencies;
    dependencies.folder = data.path();
    return dependencies;
}

class ContentViewBatchTest : public ::testing::Test {
protected:
    // Every test starts with all accounts connected.
    void SetUp() override { fixture.connectAll(); }

    // Opens a batch to `platforms` and waits until each shows its first progress.
    void start(const QList<Platform>& platforms) {
        // Fills the form for these platforms, presses start, and lets each service report its
        // first progress.
        fixture.fillForm(platforms);
        window().startUpload();
        fixture.settleStarts();
    }

    ContentView& window() { return fixture.window(); }
    const QList<UploadEvent>& events() { return fixture.history.events(); }

    WindowFixture fixture;
};

// Each row uses its own fixture, so error flags and focus from one row cannot leak into the next.
// Whitespace-only text counts as empty. When both title and caption are missing, focus goes to the
// title.
TEST_F(ContentViewBatchTest, ValidationStopsBeforeAnyStart) {
    const struct {
        QList<Platform> selected;
        bool video;
        QString title, caption;
        bool videoError, titleError, captionError;
        std::optional<FormField> focus;
    } cases[] = {
        {{yt}, false, QString(), QString(), true, false, false, std::nullopt},
        {{fb}, true, QStringLiteral("  \t"), QStringLiteral("c"), false, true, false, FormField::title},
        {{fb}, true, QString(), QString(), false, true, true, FormField::title},
        {{ig, yt}, true, QStringLiteral("t"), QStringLiteral(" "), false, false, true, FormField::caption},
    };
    for (const auto& c : cases) {
        WindowFixture fresh;
        fresh.connectAll();
        fresh.form().setSelectedPlatforms(c.selected);
        if (c.video) {
            fresh.form().setVideoURL(fresh.makeFile(QStringLiteral("clip.mp4")));
        }
        fresh.form().setTitle(c.title);
        fresh.form().setCaption(c.caption);
        fresh.window().startUpload();
        EXPECT_EQ(fresh.window().showVideoError(), c.videoError);
        EXPECT_EQ(fresh.window().showTitleError(), c.titleError);
        EXPECT_EQ(fresh.window().showCaptionError(), c.captionError);
        EXPECT_EQ(fresh.window().focusedField(), c.focus);
        // No start time means no batch was opened.
        EXPECT_EQ(fresh.window().run().uploadStartTime(), std::nullopt);
    }
}

TEST_F(ContentViewBatchTest, MissingVideoFileKeepsTheBatchClosed) {
    fixture.fillForm({yt});
    // The file is deleted after the form is filled, so the form is otherwise valid.
    QFile::remove(fixture.form().videoURL()->toLocalFile());
    EXPECT_CALL(*fixture.youtubeBackend, upload).Times(0);

    window().startUpload();
    EXPECT_EQ(fixture.form().appLevelError(),
              QStringLiteral("The video file could not be found \u2014 it may have been moved or deleted."));
    EXPECT_FALSE(window().run().isUploading());
    EXPECT_EQ(window().run().uploadStartTime(), std::nullopt);

    // Only LinkedIn needs neither title nor caption; the next good attempt clears the error.
    fixture.form().setSelectedPlatforms({li});
    fixture.form().setVideoURL(fixture.makeFile(QStringLiteral("other.mp4")));
    fixture.form().setTitle(QString());
    fixture.form().setCaption(QString());
    window().startUpload();
    // The second attempt starts, and the old banner is gone.
    EXPECT_EQ(fixture.form().appLevelError(), std::nullopt);
    EXPECT_TRUE(window().run().uploadStartTime().has_value());
}

// Whatever the selection order, dispatch runs Instagram, YouTube, Facebook and then LinkedIn, each
// with its own argument order.
TEST_F(ContentViewBatchTest, StartsEachSelectedPlatformInTurnWithItsArguments) {
    fixture.fillForm({fb, ig, li, yt});
    fixture.form().setFacebookPostToFeed(false);
    fixture.form().setLinkedinVisibility(QStringLiteral("CONNECTIONS"));
    const QUrl video = *fixture.form().videoURL();
    const QString title = QStringLiteral("Title"), caption = QStringLiteral("Caption");
    {
        InSequence order;
        EXPECT_CALL(*fixture.instagramBackend, upload(video, caption, true, std::optional<QUrl>()));
        EXPECT_CALL(*fixture.youtubeBackend, upload(video, _));
        EXPECT_CALL(*fixture.facebookBackend, upload(video, caption, title, false, std::optional<QUrl>()));
        EXPECT_CALL(*fixture.linkedinBackend,
                    upload(video, title, caption, QStringLiteral("CONNECTIONS"), false, std::optional<QUrl>()));
    }
    QList<bool> uploadingFlags;
    // Presses start again from inside the first progress signal. The single true flag shows the
    // handler ran once, while the dispatch was still marked uploading.
    const QMetaObject::Connection pressAgain =
        QObject::connect(fixture.instagram.get(), &PlatformService::progressChanged, &window(), [&] {
            uploadingFlags.append(window().run().isUploading());
            window().startUpload();  // a second press during the dispatch does nothing
        });

    window().startUpload();
    QObject::disconnect(pressAgain);
    EXPECT_EQ(uploadingFlags, QList<bool>{true});
    // The dispatch has returned, so its uploading flag is cleared, although the services
    // themselves are still running.
    EXPECT_FALSE(window().run().isUploading());
    EXPECT_EQ(window().run().peakProgress(), 1);
    // The scheduler has not moved, so the start time is exactly the fixture's clock start.
    EXPECT_EQ(window().run().uploadStartTime(), fixture.clockStart);
    fixture.settleStarts();
    EXPECT_TRUE(window().run().anyUploading() && window().run().isUploading(Platform::instagram) &&
                window().run().isUploading(Platform::linkedin));
}

// YouTube is still uploading, so only Instagram starts on the second press.
TEST_F(ContentViewBatchTest, PlatformStillUploadingIsNotRestarted) {
    start({yt});
    EXPECT_CALL(*fixture.youtubeBackend, upload).Times(0);
    EXPECT_CALL(*fixture.instagramBackend, upload);
    fixture.form().setSelectedPlatforms({ig, yt});
    window().startUpload();
}

// The history event is recorded once, at the last done report. Success deletes the saved draft and
// clears the draft indicator, and the results revert to idle exactly 3 seconds later.
TEST_F(ContentViewBatchTest, FullSuccessRecordsOnceDeletesTheDraftAndRevertsAfterThreeSeconds) {
    fixture.fillForm({fb, ig, li, yt});
    window().drafts().saveDraft(false);
    ASSERT_EQ(fixture.drafts.drafts().size(), 1);
    window().startUpload();
    fixture.settleStarts();

    fixture.report(ig, done("https://instagram.example/p/1"));
    fixture.report(yt, done("https://youtube.example/v/2"));
    fixture.report(fb, done("https://www.facebook.com/reel/3"));
    EXPECT_TRUE(events().isEmpty());
    fixture.report(li, done("https://www.linkedin.com/feed/update/urn:li:share:4"));

    ASSERT_EQ(events().size(), 1);
    const UploadEvent& event = events().first();
    EXPECT_EQ(event.youtubeURL, QStringLiteral("https://youtube.example/v/2"));
    EXPECT_EQ(event.instagramURL, QStringLiteral("https://instagram.example/p/1"));
    EXPECT_EQ(event.facebookURL, QStringLiteral("https://www.facebook.com/reel/3"));
    EXPECT_EQ(event.linkedinURL, QStringLiteral("https://www.linkedin.com/feed/update/urn:li:share:4"));
    EXPECT_TRUE(event.failedPlatforms.isEmpty() && event.cancelledPlatforms.isEmpty());
    // Only the titles after the first three are compared: the summary and then LinkedIn's own.
    EXPECT_EQ(fixture.notificationTitles().mid(3),
              (QStringList{QStringLiteral("Upload complete: Posted to Facebook, Instagram, LinkedIn, YouTube"),
                           QStringLiteral("Upload complete: LinkedIn reel published.")}));
    EXPECT_TRUE(window().run().allDone());
    EXPECT_TRUE(fixture.drafts.drafts().isEmpty());
    EXPECT_EQ(window().drafts().currentDraftID(), std::nullopt);
    EXPECT_FALSE(window().drafts().draftSavedIndicator());

    // A late second result replaces the stored one and finalises nothing again.
    fixture.service(ig).setProgress(UploadProgress::failed(QStringLiteral("late"), std::nullopt));
    EXPECT_EQ(window().run().uploadResults().value(ig).kind(), UploadProgress::Kind::failed);
    EXPECT_EQ(events().size(), 1);

    // One millisecond short of 3 seconds, the results are still kept.
    fixture.scheduler.advance(2999ms);
    EXPECT_FALSE(window().run().uploadResults().isEmpty());
    fixture.scheduler.advance(1ms);
    EXPECT_TRUE(window().run().uploadResults().isEmpty());
    EXPECT_EQ(window().run().uploadStartTime(), std::nullopt);
    for (const Platform platform : {fb, ig, li, yt}) {
        EXPECT_EQ(window().run().progressFor(platform), UploadProgress::idle());
    }
}

// A read-only history tells the banner only for the first batch it cannot write. Both unwritten
// batches are kept and written with the next upload that succeeds, so three events appear.
TEST_F(ContentViewBatchTest, AHistoryThatCannotBeWrittenIsToldOnceAndKeepsItsBatches) {
    QTemporaryDir data;
    const testing::PermissionChecks asAUser;
    UploadAnalyticsStore onFile(inFolder(data));
    fixture.historyInUse = &onFile;
    // The folder becomes read-only, so the database file cannot be created.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString told =
        QStringLiteral(
            "Could not add this upload to the history: the upload history database is read-only (%1). It "
            "will be added with the next upload while Vellomar stays open.")
            .arg(data.filePath(QStringLiteral("upload_analytics.sqlite")));

    for (const std::optional<QString>& banner : {std::optional<QString>(told), std::optional<QString>()}) {
        start({yt});
        fixture.report(yt, done("https://youtube.example/v/1"));
        EXPECT_EQ(fixture.form().appLevelError(), banner);
        // Lets the finished batch revert before the next start.
        fixture.scheduler.advance(3s);
    }
    EXPECT_TRUE(onFile.events().isEmpty());

    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start({yt});
    fixture.report(yt, done("https://youtube.example/v/1"));
    EXPECT_EQ(fixture.form().appLevelError(), std::nullopt);
    // The two unwritten batches plus this one.
    EXPECT_EQ(onFile.events().size(), 3);
}

// History's Clear All and Analytics' Reset: a refusal is said with its reason and the rows stay listed.
TEST_F(ContentViewBatchTest, ClearingTheHistoryTellsARefusalAndListsWhatRemains) {
    QTemporaryDir data;
    const testing::PermissionChecks asAUser;
    UploadAnalyticsStore onFile(inFolder(data));
    fixture.historyInUse = &onFile;
    start({yt});
    fixture.report(yt, done("https://youtube.example/v/1"));
    ASSERT_EQ(onFile.events().size(), 1);

    // With the folder now read-only, clearing is refused; the banner gives the database path, and
    // the row stays listed.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner);
    window().clearHistory();
    EXPECT_EQ(fixture.form().appLevelError(),
              QStringLiteral("Could not clear the upload history: the upload history database is read-only (%1).")
                  .arg(data.filePath(QStringLiteral("upload_analytics.sqlite"))));
    EXPECT_EQ(onFile.events().size(), 1);

    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The banner is cleared first, so the next check shows that a clear that works sets none.
    fixture.form().setAppLevelError(std::nullopt);
    window().clearHistory();
    EXPECT_EQ(fixture.form().appLevelError(), std::nullopt);
    EXPECT_TRUE(onFile.events().isEmpty());
}

// Preferences that stop saving mid-run are said in the banner, once.
TEST_F(ContentViewBatchTest, PreferencesThatCannotBeSavedAreToldOnce) {
    window();
    const testing::PermissionChecks asAUser;
    const QString file = fixture.folder.filePath(QStringLiteral("preferences.ini"));
    // Written while the folder is still writable, so the file holds a value before it is made
    // read-only.
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), false);
    QFile::setPermissions(file, QFile::ReadOwner);
    QFile::setPermissions(fixture.folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    window().setVisiblePref(Platform::tiktok, true);
    const QString told =
        QStringLiteral("Preferences cannot be saved: %1 is read-only; changes last until Vellomar quits.").arg(file);
    EXPECT_EQ(fixture.form().appLevelError(), told);
    // The change still holds in memory although it could not be saved.
    EXPECT_TRUE(window().visiblePref(Platform::tiktok));
    fixture.form().setAppLevelError(std::nullopt);
    // A second failed save does not tell the banner again.
    window().setVisiblePref(Platform::tiktok, false);
    EXPECT_EQ(fixture.form().appLevelError(), std::nullopt);
    // Restores write access so the fixture's folder can be removed afterwards.
    QFile::setPermissions(fixture.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// With one done and one failed, the history records the failure and its raw error, the summary is
// posted before the failure's own notification, and the results stay well past 3 seconds.
TEST_F(ContentViewBatchTest, PartialSuccessPostsTheSummaryBeforeTheLastFailureAndKeepsResults) {
    start({ig, yt});
    fixture.report(ig, done("https://instagram.example/p/1"));
    fixture.report(yt, failed("Quota exceeded", "HTTP 403 quotaExceeded"));

    ASSERT_EQ(events().size(), 1);
    EXPECT_EQ(events().first().failedPlatforms, QStringList{QStringLiteral("youtube")});
    EXPECT_EQ(events().first().youtubeError, QStringLiteral("HTTP 403 quotaExceeded"));
    EXPECT_EQ(events().first().youtubeURL, std::nullopt);
    EXPECT_EQ(fixture.notificationTitles(), (QStringList{QStringLiteral("Upload complete: Instagram reel published."),
                                                         QStringLiteral("Upload finished with errors: Failed: YouTube"),
                                                         QStringLiteral("Upload failed: YouTube: Quota exceeded")}));
    EXPECT_TRUE(window().run().partialSuccess());
    EXPECT_FALSE(window().run().allFailed());
    EXPECT_EQ(window().run().displayedProgress(), 0);

    // A batch with a failure keeps its results, unlike full success, which reverts after 3
    // seconds.
    fixture.scheduler.advance(10s);
    EXPECT_EQ(window().run().uploadResults().size(), 2);
    EXPECT_EQ(window().run().progressFor(yt).kind(), UploadProgress::Kind::failed);
    // Measured to the batch's end, so it does not grow while the results stay.
    EXPECT_EQ(window().run().failedDurationLabel(), QStringLiteral("Failed \u00B7 0s"));

    // The main button on a finished batch clears it.
    window().run().resetAllPlatformProgress();
    // After this reset, the batch still counts as finalised, so the same results are not recorded
    // again.
    window().run().clearUploadBatchState();
    EXPECT_TRUE(window().run().uploadResults().isEmpty());
    EXPECT_FALSE(window().run().anyUploading());
    EXPECT_TRUE(window().run().didFinalizeUploadBatch());
}

// A cancel is stored in cancelledPlatforms, and the completion notification names only Facebook.
// The batch counts as a partial success and keeps its results.
TEST_F(ContentViewBatchTest, DoneAndCancelledIsAPartialSuccessNamingOnlyTheDone) {
    start({fb, ig});
    window().run().cancelPlatform(ig);
    fixture.report(fb, done("https://www.facebook.com/reel/9"));

    ASSERT_EQ(events().size(), 1);
    EXPECT_EQ(events().first().cancelledPlatforms, QStringList{QStringLiteral("instagram")});
    EXPECT_TRUE(fixture.notificationTitles().contains(QStringLiteral("Upload complete: Posted to Facebook")));
    EXPECT_TRUE(window().run().partialSuccess());
    fixture.scheduler.advance(10s);
    EXPECT_EQ(window().run().uploadResults().size(), 2);
}

// With no platform done, a failure plus a cancel counts as all failed, and the summary names only
// the failure.
TEST_F(ContentViewBatchTest, FailedAndCancelledCountsAsAllFailed) {
    start({ig, li});
    window().run().cancelPlatform(li);
    fixture.report(ig, failed("Bad video", "raw"));
    EXPECT_TRUE(window().run().allFailed());
    EXPECT_FALSE(window().run().partialSuccess());
    ASSERT_EQ(events().size(), 1);
    EXPECT_TRUE(
        fixture.notificationTitles().contains(QStringLiteral("Upload finished with errors: Failed: Instagram")));
}

// Cancelling every platform records no event, posts no notification, signals allCancelled once,
// and clears the batch back to idle after 3 seconds.
TEST_F(ContentViewBatchTest, EveryPlatformCancelledRecordsNothingAndClearsItselfAfterThreeSeconds) {
    start({ig, yt});
    QSignalSpy allCancelled(&window().run(), &BatchRun::allCancelledChanged);
    window().run().cancelPlatform(ig);
    window().run().cancelPlatform(yt);

    EXPECT_TRUE(window().run().allCancelled());
    EXPECT_TRUE(window().run().wasCancelled());
    EXPECT_EQ(allCancelled.count(), 1);
    EXPECT_TRUE(events().isEmpty());
    EXPECT_TRUE(fixture.center.posted().isEmpty());

    fixture.scheduler.advance(3s);
    EXPECT_FALSE(window().run().wasCancelled());
    EXPECT_TRUE(window().run().uploadResults().isEmpty());
    EXPECT_EQ(window().run().progressFor(ig), UploadProgress::idle());
}

// Instagram's start throws, so its failed result exists during the dispatch; the batch still waits
// for YouTube's result before finalising.
TEST_F(ContentViewBatchTest, ResultDuringTheDispatchWaitsForTheOthers) {
    EXPECT_CALL(*fixture.instagramBackend, upload).WillOnce(Throw(std::runtime_error("refused")));
    start({ig, yt});
    EXPECT_EQ(window().run().uploadResults().value(ig).kind(), UploadProgress::Kind::failed);
    EXPECT_FALSE(window().run().didFinalizeUploadBatch());

    fixture.report(yt, done("https://youtube.example/v/1"));
    EXPECT_TRUE(window().run().didFinalizeUploadBatch());
    EXPECT_EQ(events().size(), 1);
}

// When every start throws, no later report will come, so the batch is finalised as soon as the
// dispatch ends.
TEST_F(ContentViewBatchTest, BatchWhoseEveryStartFailedIsFinalisedWhenTheDispatchEnds) {
    EXPECT_CALL(*fixture.instagramBackend, upload).WillOnce(Throw(std::runtime_error("refused")));
    EXPECT_CALL(*fixture.youtubeBackend, upload).WillOnce(Throw(std::runtime_error("refused")));
    start({ig, yt});
    EXPECT_TRUE(window().run().allFailed());
    EXPECT_TRUE(window().run().didFinalizeUploadBatch());
    EXPECT_EQ(events().size(), 1);
}

// Dismissing a result removes only that platform's entry. Dismissing the last result also clears
// the start time and the batch state.
TEST_F(ContentViewBatchTest, DismissingResults) {
    start({ig, yt, li});
    fixture.report(ig, failed("Nope", "raw"));
    window().run().resetProgress(ig);
    // Still selected and without a result: the batch cannot finish.
    fixture.report(yt, done("https://youtube.example/v/1"));
    fixture.report(li, done("https://www.linkedin.com/feed/update/urn:li:share:1"));
    EXPECT_FALSE(window().run().allDone());
    EXPECT_TRUE(events().isEmpty());

    // YouTube's result is removed, and only LinkedIn's remains.
    window().run().resetProgress(yt);
    EXPECT_EQ(window().run().uploadResults().keys(), QList<Platform>{li});
    EXPECT_EQ(window().run().progressFor(yt), UploadProgress::idle());
    EXPECT_EQ(window().run().progressFor(li).kind(), UploadProgress::Kind::done);
    window().run().resetProgress(li);
    EXPECT_EQ(window().run().uploadStartTime(), std::nullopt);
    EXPECT_FALSE(window().run().didFinalizeUploadBatch());
    EXPECT_FALSE(window().run().wasCancelled());

    // A platform without a service is never touched.
    window().run().resetProgress(tt);
    window().run().cancelPlatform(tt);
    EXPECT_EQ(window().run().progressFor(tt), UploadProgress::idle());
}

// Once the dismissed platform is also removed from the selection, the remaining result finishes
// the batch.
TEST_F(ContentViewBatchTest, DismissedPlatformThatLeftTheSelectionNoLongerHoldsTheBatch) {
    start({ig, yt});
    fixture.report(ig, failed("Nope", "raw"));
    window().run().resetProgress(ig);
    fixture.form().removePlatform(ig);
    fixture.report(yt, done("https://youtube.example/v/1"));
    EXPECT_TRUE(window().run().allDone());
    EXPECT_EQ(events().size(), 1);
}

// The revert scheduled by the first batch falls 2 seconds into the second one and must leave it
// untouched; 5 seconds passes that point.
TEST_F(ContentViewBatchTest, RevertLeavesABatchStartedWithinTheThreeSecondsAlone) {
    start({yt});
    fixture.report(yt, done("https://youtube.example/v/1"));
    fixture.scheduler.advance(1s);

    window().run().resetAllPlatformProgress();
    window().run().clearUploadBatchState();
    start({yt});
    fixture.scheduler.advance(5s);
    EXPECT_TRUE(window().run().isUploading(Platform::youtube));
    EXPECT_TRUE(window().run().uploadStartTime().has_value());
    EXPECT_FALSE(window().run().didFinalizeUploadBatch());
}

// TikTok has no service, so it never reports, and the event lists only YouTube.
TEST_F(ContentViewBatchTest, PlatformWithoutAServiceNeverHoldsTheBatchOpen) {
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
    start({yt, tt});
    fixture.report(yt, done("https://youtube.example/v/1"));
    EXPECT_TRUE(window().run().allDone());
    ASSERT_EQ(events().size(), 1);
    EXPECT_EQ(events().first().platforms, QStringList{QStringLiteral("youtube")});
}

// The upload run drives every service: one not handed over is a wiring fault
// found when the run is built, not at the first cancel or reset.
TEST(BatchRunWiring, AMissingServiceStopsConstruction) {
    WindowFixture fixture;
    fixture.window();
    // Each row nulls one service in a copy of the fixture's set.
    const std::pair<Platform, void (*)(PlatformServices&)> withoutOne[] = {
        {fb, [](PlatformServices& services) { services.facebook = nullptr; }},
        {ig, [](PlatformServices& services) { services.instagram = nullptr; }},
        {li, [](PlatformServices& services) { services.linkedin = nullptr; }},
        {yt, [](PlatformServices& services) { services.youtube = nullptr; }},
    };
    for (const auto& [missing, remove] : withoutOne) {
        SCOPED_TRACE(rawValue(missing).toStdString());
        PlatformServices services = fixture.services();
        remove(services);
        // A BatchRun built without that service must throw std::logic_error.
        EXPECT_THROW(BatchRun({fixture.form(), fixture.notifier, fixture.scheduler, services, {}}), std::logic_error);
    }
}

}  // namespace
}  // namespace vellomar
