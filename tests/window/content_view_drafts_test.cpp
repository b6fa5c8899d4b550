/*
 * Tests how the window's drafts controller saves, loads, deletes and autosaves drafts through a
 * drafts store, using a fixture whose scheduler moves time by hand. Each test drives the
 * controller through `window().drafts()` and then checks the form, the saved-mark indicator, the
 * current draft ID and the rows in `fixture.drafts`. `storedDraft()` writes a fully populated
 * draft first, so load and save round trips cover every field. Autosave timing is checked by
 * advancing the fixture scheduler, and the failure paths swap in a store whose directory cannot be
 * written.
 */
#include "fakes/permission_checks.h"
#include "platform/file_bookmark.h"
#include "window_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using namespace std::chrono_literals;
using testing::WindowFixture;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, yt = Platform::youtube, tt = Platform::tiktok;

class ContentViewDraftsTest : public ::testing::Test {
protected:
    // Shortcuts into the fixture, so each test reads as calls on the window, the upload form and
    // the stored rows.
    ContentView& window() { return fixture.window(); }
    UploadViewModel& form() { return fixture.form(); }
    const QList<Draft>& drafts() { return fixture.drafts.drafts(); }

    // A draft as the store gives it back, with every field away from its default.
    Draft storedDraft() {
        Draft draft;
        // The date equals the fixture's start time, so a later save with the clock not advanced
        // produces an equal draft.
        draft.date = fixture.clockStart;
        draft.platforms = {QStringLiteral("instagram"), QStringLiteral("youtube")};
        draft.title = QStringLiteral("T");
        draft.caption = QStringLiteral("C");
        draft.description = QStringLiteral("D");
        draft.tags = QStringLiteral("a, b");
        draft.shareToFeed = false;
        draft.category = QStringLiteral("Music");
        draft.youtubePrivacy = QStringLiteral("unlisted");
        draft.youtubeLanguage = QStringLiteral("en");
        draft.youtubeTitleLanguage = QStringLiteral("de");
        draft.youtubeLicense = QStringLiteral("creativeCommon");
        draft.youtubeEmbeddable = false;
        draft.youtubeMadeForKids = true;
        draft.youtubeAgeRestricted = true;
        draft.youtubePaidPromo = true;
        draft.youtubeContainsAI = true;
        draft.youtubeLocation = QStringLiteral("Split");
        draft.youtubePlaylistId = QStringLiteral("PL1");
        draft.facebookPostToFeed = false;
        draft.linkedinVisibility = QStringLiteral("LOGGED_IN");
        draft.linkedinDisableResharing = true;
        draft.id = fixture.drafts.save(draft);
        return draft;
    }

    WindowFixture fixture;
};

TEST_F(ContentViewDraftsTest, SaveInsertsThenUpdatesAndSaveAsNewMovesToTheNewRow) {
    // Connecting every account keeps Instagram and YouTube selected instead of having them dropped
    // as unconfigured.
    fixture.connectAll();
    form().setSelectedPlatforms({ig, yt});
    form().setTitle(QStringLiteral("First"));
    const QUrl video = fixture.makeFile(QStringLiteral("clip.mp4"));
    form().setVideoURL(video);

    // The first save inserts a row and makes it the current draft; later saves with `false` update
    // that row in place.
    window().drafts().saveDraft(false);
    ASSERT_EQ(drafts().size(), 1);
    const qint64 first = *drafts().first().id;
    EXPECT_EQ(window().drafts().currentDraftID(), first);
    EXPECT_TRUE(window().drafts().draftSavedIndicator());
    EXPECT_EQ(drafts().first().platforms, (QStringList{QStringLiteral("instagram"), QStringLiteral("youtube")}));
    EXPECT_EQ(drafts().first().videoFileName, QStringLiteral("clip.mp4"));
    EXPECT_EQ(drafts().first().videoBookmark, FileBookmark::create(video.toLocalFile()));
    EXPECT_EQ(drafts().first().coverFileName, std::nullopt);

    form().setTitle(QStringLiteral("Second"));
    // The update stamps the draft with the scheduler's clock, so five seconds on, the date reads
    // start + 5 s.
    fixture.scheduler.advance(5s);
    window().drafts().saveDraft(false);
    ASSERT_EQ(drafts().size(), 1);
    EXPECT_EQ(drafts().first().title, QStringLiteral("Second"));
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addSecs(5));

    // Save as new inserts a second row and moves the current ID to it, leaving the first row
    // behind.
    window().drafts().saveDraft(true);
    ASSERT_EQ(drafts().size(), 2);
    EXPECT_NE(window().drafts().currentDraftID(), first);
}

TEST_F(ContentViewDraftsTest, SaveOfAVanishedRowChangesNothing) {
    // A save with no platforms connected still inserts a row and gives an ID to delete.
    window().drafts().saveDraft(false);
    const std::optional<qint64> id = window().drafts().currentDraftID();
    // Removes the row directly in the store, so the controller still holds an ID that no longer
    // exists.
    EXPECT_EQ(fixture.drafts.remove(*id), std::nullopt);
    // Clearing the mark first shows that the failed update does not set it again.
    window().drafts().setDraftSavedIndicator(false);
    window().drafts().saveDraft(false);
    EXPECT_TRUE(drafts().isEmpty());
    EXPECT_EQ(window().drafts().currentDraftID(), id);
    EXPECT_FALSE(window().drafts().draftSavedIndicator());
}

TEST_F(ContentViewDraftsTest, ADraftThatCannotBeSavedOrDeletedIsToldAndTheFormStaysAsItWas) {
    QTemporaryDir data;
    const QString file = data.filePath(QStringLiteral("drafts.sqlite"));
    {
        DraftsStore seed(data.path());
        // The helper has already inserted this draft into the fixture store; dropping its ID makes
        // the seed store insert it as a new row.
        Draft draft = storedDraft();
        draft.id.reset();
        ASSERT_TRUE(seed.save(draft));
    }
    const testing::PermissionChecks asAUser;
    // With the directory left without write permission, the database can be read but not changed,
    // so save and delete both fail.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner);
    DraftsStore readOnly(data.path());
    // Points the window at the read-only store in place of the fixture's own.
    fixture.draftsInUse = &readOnly;
    // The expected message names the database file, and both failure paths share it after their
    // own prefix.
    const QString reason = QStringLiteral("the drafts database is read-only (%1).").arg(file);

    form().setSelectedPlatforms({ig});
    form().setTitle(QStringLiteral("Unsaved work"));
    window().drafts().saveDraft(false);
    // A failed save reports through the form's app-level error, leaves no current draft and keeps
    // the user's typed title.
    EXPECT_EQ(form().appLevelError(), QStringLiteral("Could not save the draft: ") + reason);
    EXPECT_EQ(window().drafts().currentDraftID(), std::nullopt);
    EXPECT_FALSE(window().drafts().draftSavedIndicator());
    EXPECT_EQ(form().title(), QStringLiteral("Unsaved work"));

    const Draft stored = readOnly.drafts().first();
    window().drafts().loadDraft(stored);
    // Clears the error left over from the save, so the next check sees only the delete's message.
    form().setAppLevelError(std::nullopt);
    window().drafts().deleteDraft(stored);
    EXPECT_EQ(form().appLevelError(), QStringLiteral("Could not delete the draft: ") + reason);
    // The failed delete keeps the loaded draft as current, and the row is still there.
    EXPECT_EQ(window().drafts().currentDraftID(), stored.id);
    EXPECT_EQ(readOnly.drafts().size(), 1);
    // Restores write permission so the temporary directory can remove its files when it goes out
    // of scope.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ContentViewDraftsTest, LoadFillsTheFormAndClosesThePanel) {
    const Draft draft = storedDraft();
    const QUrl otherVideo = fixture.makeFile(QStringLiteral("other.mp4"));
    // The form holds a video before loading, so the test can show that loading a draft without one
    // clears it.
    form().setVideoURL(otherVideo);
    window().panels().setShowSidebarMenu(true);
    window().panels().setActivePanelTag(QStringLiteral("saved"));

    window().drafts().loadDraft(draft);
    EXPECT_EQ(window().drafts().currentDraftID(), draft.id);
    EXPECT_TRUE(window().drafts().draftSavedIndicator());
    // The stored platform keys "instagram" and "youtube" become the form's platform values, in
    // stored order.
    EXPECT_EQ(form().selectedPlatforms(), (QList<Platform>{ig, yt}));
    EXPECT_EQ(form().tags(), QStringLiteral("a, b"));
    // Tags that come from a draft count as hand-edited.
    EXPECT_TRUE(form().tagsManuallyEdited());
    EXPECT_EQ(form().videoURL(), std::nullopt);  // a draft without a video removes the form's
    // The stored string "unlisted" maps to the matching privacy level.
    EXPECT_EQ(form().privacy(), PrivacyLevel::unlisted);
    EXPECT_FALSE(window().panels().showSidebarMenu());
    // Loading closes the sidebar menu and clears the active panel tag.
    EXPECT_EQ(window().panels().activePanelTag(), QString());

    // Saving the loaded form gives back the same draft.
    window().drafts().saveDraft(false);
    // With the clock not advanced, the date is unchanged too, so every field of the saved row
    // matches the loaded draft.
    Draft saved = drafts().first();
    EXPECT_EQ(saved, draft);
}

TEST_F(ContentViewDraftsTest, LoadReadsPlatformsAndPrivacyLeniently) {
    Draft draft = storedDraft();
    // Only exact lowercase known keys count: "myspace" is unknown and "Facebook" has the wrong
    // case, so both are dropped and only TikTok remains.
    draft.platforms = {QStringLiteral("tiktok"), QStringLiteral("myspace"), QStringLiteral("Facebook")};
    // A privacy string that is not recognised falls back to public and does not fail the load.
    draft.youtubePrivacy = QStringLiteral("secret");
    window().drafts().loadDraft(draft);
    EXPECT_EQ(form().selectedPlatforms(), QList<Platform>{tt});
    EXPECT_EQ(form().privacy(), PrivacyLevel::isPublic);
}

TEST_F(ContentViewDraftsTest, LoadResolvesFilesAndKeepsAnUnreachableOnesReference) {
    const QUrl video = fixture.makeFile(QStringLiteral("clip.mp4"));
    const QUrl cover = fixture.makeFile(QStringLiteral("gone.jpg"));
    Draft draft = storedDraft();
    draft.videoFileName = QStringLiteral("clip.mp4");
    draft.videoBookmark = FileBookmark::create(video.toLocalFile());
    draft.coverFileName = QStringLiteral("gone.jpg");
    draft.coverBookmark = FileBookmark::create(cover.toLocalFile());
    // This save carries the draft's ID, so it updates the existing row with the two bookmarks.
    EXPECT_TRUE(fixture.drafts.save(draft));
    // Deletes the cover file, so its bookmark can no longer be resolved when the draft is loaded.
    QFile::remove(cover.toLocalFile());

    window().drafts().loadDraft(draft);
    EXPECT_EQ(form().videoURL(), video);
    // The reachable video comes back as a URL; the missing cover leaves the form without one.
    EXPECT_EQ(form().coverURL(), std::nullopt);

    // Autosaves keep the cover's reference while the file is out of reach.
    window().drafts().autoSaveLoop();
    // After 31 s the loop's first 30 s wait has ended and its save has run, so the row below is
    // the autosaved one.
    fixture.scheduler.advance(31s);
    EXPECT_EQ(drafts().first().coverBookmark, draft.coverBookmark);
    EXPECT_EQ(drafts().first().coverFileName, QStringLiteral("gone.jpg"));
    EXPECT_EQ(drafts().first().videoBookmark, draft.videoBookmark);

    // Until the user picks another cover.
    const QUrl newCover = fixture.makeFile(QStringLiteral("new.png"));
    form().setCoverURL(newCover);
    window().drafts().saveDraft(false);
    EXPECT_EQ(drafts().first().coverFileName, QStringLiteral("new.png"));
    EXPECT_EQ(drafts().first().coverBookmark, FileBookmark::create(newCover.toLocalFile()));
    // Clearing the cover on purpose drops both the file name and the bookmark on the next save.
    form().setCoverURL(std::nullopt);
    window().drafts().saveDraft(false);
    EXPECT_EQ(drafts().first().coverFileName, std::nullopt);
    EXPECT_EQ(drafts().first().coverBookmark, std::nullopt);
}

TEST_F(ContentViewDraftsTest, DeletingDrafts) {
    // Even with no rows to delete, deleting everything clears the current draft ID.
    window().drafts().deleteAllDrafts();  // an empty list still forgets the draft
    EXPECT_EQ(window().drafts().currentDraftID(), std::nullopt);

    const Draft first = storedDraft();
    const Draft second = storedDraft();
    window().drafts().loadDraft(second);
    // Deleting a draft that is not loaded leaves the current one alone.
    window().drafts().deleteDraft(first);
    EXPECT_EQ(window().drafts().currentDraftID(), second.id);
    // Deleting the loaded draft forgets it and turns off the saved mark.
    window().drafts().deleteDraft(second);
    EXPECT_EQ(window().drafts().currentDraftID(), std::nullopt);
    EXPECT_FALSE(window().drafts().draftSavedIndicator());

    // This extra row is never loaded, so the check below shows that delete-all removes rows beyond
    // the current one.
    storedDraft();
    window().drafts().loadDraft(storedDraft());
    window().drafts().deleteAllDrafts();
    EXPECT_TRUE(drafts().isEmpty());
    EXPECT_EQ(window().drafts().currentDraftID(), std::nullopt);
}

TEST_F(ContentViewDraftsTest, AutosaveBlinksTheMarkAndSavesEveryThirtySeconds) {
    // Showing the content starts the autosave loop at time 0, with waits ending at 30, 60, 90 and
    // 120 s.
    window().contentShown();
    fixture.scheduler.advance(95s);
    // The checks at 30, 60 and 90 s find no current draft and write nothing.
    EXPECT_TRUE(drafts().isEmpty());  // nothing being edited: nothing written

    window().drafts().loadDraft(storedDraft());
    // The draft is loaded at 95 s; advancing 24 s reaches 119 s, one second before the next check.
    fixture.scheduler.advance(24s);  // the next wait ends at 120 s
    EXPECT_TRUE(window().drafts().draftSavedIndicator());
    fixture.scheduler.advance(1s);
    // At 120 s the step turns the mark off, and half a second later it turns it back on and saves.
    EXPECT_FALSE(window().drafts().draftSavedIndicator());
    fixture.scheduler.advance(500ms);
    EXPECT_TRUE(window().drafts().draftSavedIndicator());
    // The save happens at the end of the blink, so the row's date is start + 120.5 s.
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addMSecs(120'500));

    // An upload being started at either check skips the save.
    window().run().setIsUploading(true);
    fixture.scheduler.advance(30s);
    // Uploading at 150.5 s skips the step: no blink and no save, so the mark stays on.
    EXPECT_TRUE(window().drafts().draftSavedIndicator());
    window().run().setIsUploading(false);
    fixture.scheduler.advance(30s);
    // At 180.5 s the first check passes, so the mark goes off for the blink.
    EXPECT_FALSE(window().drafts().draftSavedIndicator());
    window().run().setIsUploading(true);
    fixture.scheduler.advance(1s);
    // Uploading again before the second check at 181 s cancels the save and leaves the mark off,
    // so the date stays at 120.5 s.
    EXPECT_FALSE(window().drafts().draftSavedIndicator());
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addMSecs(120'500));
}

TEST_F(ContentViewDraftsTest, StoppingTheAutosaveRunsThePendingStepOnce) {
    window().drafts().autoSaveLoop();
    window().drafts().loadDraft(storedDraft());
    // This is partway through the first 30 s wait, so no autosave has run yet.
    fixture.scheduler.advance(10s);

    // Stopping does not drop the pending step: it saves at once, stamping 10 s, and then the loop
    // ends.
    window().drafts().stopAutoSaveLoop();
    EXPECT_FALSE(window().drafts().isAutoSaveLoopRunning());
    EXPECT_TRUE(window().drafts().draftSavedIndicator());
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addSecs(10));

    // Five more minutes on, the date has not moved, so no step ran after the stop.
    fixture.scheduler.advance(5min);
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addSecs(10));
}

}  // namespace
}  // namespace vellomar
