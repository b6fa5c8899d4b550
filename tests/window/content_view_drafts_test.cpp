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
    ContentView& window() { return fixture.window(); }
    UploadViewModel& form() { return fixture.form(); }
    const QList<Draft>& drafts() { return fixture.drafts.drafts(); }

    // A draft as the store gives it back, with every field away from its default.
    Draft storedDraft() {
        Draft draft;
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
    fixture.connectAll();
    form().setSelectedPlatforms({ig, yt});
    form().setTitle(QStringLiteral("First"));
    const QUrl video = fixture.makeFile(QStringLiteral("clip.mp4"));
    form().setVideoURL(video);

    window().saveDraft(false);
    ASSERT_EQ(drafts().size(), 1);
    const qint64 first = *drafts().first().id;
    EXPECT_EQ(window().currentDraftID(), first);
    EXPECT_TRUE(window().draftSavedIndicator());
    EXPECT_EQ(drafts().first().platforms, (QStringList{QStringLiteral("instagram"), QStringLiteral("youtube")}));
    EXPECT_EQ(drafts().first().videoFileName, QStringLiteral("clip.mp4"));
    EXPECT_EQ(drafts().first().videoBookmark, FileBookmark::create(video.toLocalFile()));
    EXPECT_EQ(drafts().first().coverFileName, std::nullopt);

    form().setTitle(QStringLiteral("Second"));
    fixture.scheduler.advance(5s);
    window().saveDraft(false);
    ASSERT_EQ(drafts().size(), 1);
    EXPECT_EQ(drafts().first().title, QStringLiteral("Second"));
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addSecs(5));

    window().saveDraft(true);
    ASSERT_EQ(drafts().size(), 2);
    EXPECT_NE(window().currentDraftID(), first);
}

TEST_F(ContentViewDraftsTest, SaveOfAVanishedRowChangesNothing) {
    window().saveDraft(false);
    const std::optional<qint64> id = window().currentDraftID();
    EXPECT_EQ(fixture.drafts.remove(*id), std::nullopt);
    window().setDraftSavedIndicator(false);
    window().saveDraft(false);
    EXPECT_TRUE(drafts().isEmpty());
    EXPECT_EQ(window().currentDraftID(), id);
    EXPECT_FALSE(window().draftSavedIndicator());
}

TEST_F(ContentViewDraftsTest, ADraftThatCannotBeSavedOrDeletedIsToldAndTheFormStaysAsItWas) {
    QTemporaryDir data;
    const QString file = data.filePath(QStringLiteral("drafts.sqlite"));
    {
        DraftsStore seed(data.path());
        Draft draft = storedDraft();
        draft.id.reset();
        ASSERT_TRUE(seed.save(draft));
    }
    const testing::PermissionChecks asAUser;
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner);
    DraftsStore readOnly(data.path());
    fixture.draftsInUse = &readOnly;
    const QString reason = QStringLiteral("the drafts database is read-only (%1).").arg(file);

    form().setSelectedPlatforms({ig});
    form().setTitle(QStringLiteral("Unsaved work"));
    window().saveDraft(false);
    EXPECT_EQ(form().appLevelError(), QStringLiteral("Could not save the draft: ") + reason);
    EXPECT_EQ(window().currentDraftID(), std::nullopt);
    EXPECT_FALSE(window().draftSavedIndicator());
    EXPECT_EQ(form().title(), QStringLiteral("Unsaved work"));

    const Draft stored = readOnly.drafts().first();
    window().loadDraft(stored);
    form().setAppLevelError(std::nullopt);
    window().deleteDraft(stored);
    EXPECT_EQ(form().appLevelError(), QStringLiteral("Could not delete the draft: ") + reason);
    EXPECT_EQ(window().currentDraftID(), stored.id);
    EXPECT_EQ(readOnly.drafts().size(), 1);
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ContentViewDraftsTest, LoadFillsTheFormAndClosesThePanel) {
    const Draft draft = storedDraft();
    const QUrl otherVideo = fixture.makeFile(QStringLiteral("other.mp4"));
    form().setVideoURL(otherVideo);
    window().setShowSidebarMenu(true);
    window().setActivePanelTag(QStringLiteral("saved"));

    window().loadDraft(draft);
    EXPECT_EQ(window().currentDraftID(), draft.id);
    EXPECT_TRUE(window().draftSavedIndicator());
    EXPECT_EQ(form().selectedPlatforms(), (QList<Platform>{ig, yt}));
    EXPECT_EQ(form().tags(), QStringLiteral("a, b"));
    EXPECT_TRUE(form().tagsManuallyEdited());
    EXPECT_EQ(form().videoURL(), std::nullopt);  // a draft without a video removes the form's
    EXPECT_EQ(form().privacy(), PrivacyLevel::unlisted);
    EXPECT_FALSE(window().showSidebarMenu());
    EXPECT_EQ(window().activePanelTag(), QString());

    // Saving the loaded form gives back the same draft.
    window().saveDraft(false);
    Draft saved = drafts().first();
    EXPECT_EQ(saved, draft);
}

TEST_F(ContentViewDraftsTest, LoadReadsPlatformsAndPrivacyLeniently) {
    Draft draft = storedDraft();
    draft.platforms = {QStringLiteral("tiktok"), QStringLiteral("myspace"), QStringLiteral("Facebook")};
    draft.youtubePrivacy = QStringLiteral("secret");
    window().loadDraft(draft);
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
    EXPECT_TRUE(fixture.drafts.save(draft));
    QFile::remove(cover.toLocalFile());

    window().loadDraft(draft);
    EXPECT_EQ(form().videoURL(), video);
    EXPECT_EQ(form().coverURL(), std::nullopt);

    // Autosaves keep the cover's reference while the file is out of reach.
    window().autoSaveLoop();
    fixture.scheduler.advance(31s);
    EXPECT_EQ(drafts().first().coverBookmark, draft.coverBookmark);
    EXPECT_EQ(drafts().first().coverFileName, QStringLiteral("gone.jpg"));
    EXPECT_EQ(drafts().first().videoBookmark, draft.videoBookmark);

    // Until the user picks another cover.
    const QUrl newCover = fixture.makeFile(QStringLiteral("new.png"));
    form().setCoverURL(newCover);
    window().saveDraft(false);
    EXPECT_EQ(drafts().first().coverFileName, QStringLiteral("new.png"));
    EXPECT_EQ(drafts().first().coverBookmark, FileBookmark::create(newCover.toLocalFile()));
    form().setCoverURL(std::nullopt);
    window().saveDraft(false);
    EXPECT_EQ(drafts().first().coverFileName, std::nullopt);
    EXPECT_EQ(drafts().first().coverBookmark, std::nullopt);
}

TEST_F(ContentViewDraftsTest, DeletingDrafts) {
    window().deleteAllDrafts();  // an empty list still forgets the draft
    EXPECT_EQ(window().currentDraftID(), std::nullopt);

    const Draft first = storedDraft();
    const Draft second = storedDraft();
    window().loadDraft(second);
    window().deleteDraft(first);
    EXPECT_EQ(window().currentDraftID(), second.id);
    window().deleteDraft(second);
    EXPECT_EQ(window().currentDraftID(), std::nullopt);
    EXPECT_FALSE(window().draftSavedIndicator());

    storedDraft();
    window().loadDraft(storedDraft());
    window().deleteAllDrafts();
    EXPECT_TRUE(drafts().isEmpty());
    EXPECT_EQ(window().currentDraftID(), std::nullopt);
}

TEST_F(ContentViewDraftsTest, AutosaveBlinksTheMarkAndSavesEveryThirtySeconds) {
    window().contentShown();
    fixture.scheduler.advance(95s);
    EXPECT_TRUE(drafts().isEmpty());  // nothing being edited: nothing written

    window().loadDraft(storedDraft());
    fixture.scheduler.advance(24s);  // the next wait ends at 120 s
    EXPECT_TRUE(window().draftSavedIndicator());
    fixture.scheduler.advance(1s);
    EXPECT_FALSE(window().draftSavedIndicator());
    fixture.scheduler.advance(500ms);
    EXPECT_TRUE(window().draftSavedIndicator());
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addMSecs(120'500));

    // An upload being started at either check skips the save.
    window().setIsUploading(true);
    fixture.scheduler.advance(30s);
    EXPECT_TRUE(window().draftSavedIndicator());
    window().setIsUploading(false);
    fixture.scheduler.advance(30s);
    EXPECT_FALSE(window().draftSavedIndicator());
    window().setIsUploading(true);
    fixture.scheduler.advance(1s);
    EXPECT_FALSE(window().draftSavedIndicator());
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addMSecs(120'500));
}

TEST_F(ContentViewDraftsTest, StoppingTheAutosaveRunsThePendingStepOnce) {
    window().autoSaveLoop();
    window().loadDraft(storedDraft());
    fixture.scheduler.advance(10s);

    window().stopAutoSaveLoop();
    EXPECT_FALSE(window().isAutoSaveLoopRunning());
    EXPECT_TRUE(window().draftSavedIndicator());
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addSecs(10));

    fixture.scheduler.advance(5min);
    EXPECT_EQ(drafts().first().date, fixture.clockStart.addSecs(10));
}

}  // namespace
}  // namespace vellomar
