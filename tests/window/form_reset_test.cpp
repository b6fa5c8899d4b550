/*
 * Checks resetForm on a connected window fixture. It covers which form, error and draft state
 * reset clears, which platform options and results it keeps, and that a running upload is neither
 * cancelled nor dropped from its batch. fillEverything first moves each field that reset touches
 * away from its default, so a value found afterwards shows what reset did to it.
 */
#include "window/form_reset.h"

#include "window_fixture.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using testing::WindowFixture;

constexpr Platform ig = Platform::instagram, yt = Platform::youtube, fb = Platform::facebook, li = Platform::linkedin;

class FormResetTest : public ::testing::Test {
protected:
    void SetUp() override { fixture.connectAll(); }

    // Everything Reset clears, set to something else.
    void fillEverything() {
        fixture.fillForm({ig, yt, fb, li});
        UploadViewModel& form = fixture.form();
        form.setDescription(QStringLiteral("Description"));
        window().setTagsBinding(QStringLiteral("mine"));
        form.setCoverURL(fixture.makeFile(QStringLiteral("cover.png")));
        form.setAppLevelError(QStringLiteral("Something went wrong"));
        window().setShowTitleError(true);
        window().setShowCaptionError(true);
        window().setShowVideoError(true);
        form.setCategory(QStringLiteral("Music"));
        // Left empty so the kept-options check can tell that reset did not put a language back.
        form.setYoutubeLanguage(QString());
        form.setShareToFeed(false);
        form.setLinkedinVisibility(QStringLiteral("LOGGED_IN"));
        form.setYoutubePlaylistId(QStringLiteral("PL1"));
        // Saves a draft and leaves the window's current draft ID set; reset must clear that ID
        // while the stored draft survives.
        window().drafts().saveDraft(true);
    }

    ContentView& window() { return fixture.window(); }

    WindowFixture fixture;
};

TEST_F(FormResetTest, ClearsTheFormAndKeepsSelectionOptionsAndResults) {
    // With defaults enabled, reset refills the tags from the default list, so the tags expected
    // afterwards are this text, not empty.
    fixture.form().addDefaultTag(QStringLiteral("news, daily"));
    fillEverything();
    // A finished Facebook result recorded before reset must stay in uploadResults even though its
    // progress goes back to idle.
    fixture.service(fb).setProgress(UploadProgress::done(QUrl(QStringLiteral("https://www.facebook.com/reel/1"))));
    ASSERT_TRUE(window().run().uploadResults().contains(fb));

    resetForm(window());

    const UploadViewModel& form = fixture.form();
    EXPECT_EQ(form.videoURL(), std::nullopt);
    EXPECT_EQ(form.coverURL(), std::nullopt);
    EXPECT_TRUE(form.title().isEmpty() && form.caption().isEmpty() && form.description().isEmpty());
    EXPECT_EQ(form.tags(), QStringLiteral("news, daily"));
    EXPECT_FALSE(form.tagsManuallyEdited());
    EXPECT_EQ(form.appLevelError(), std::nullopt);
    EXPECT_FALSE(window().showTitleError() || window().showCaptionError() || window().showVideoError());
    EXPECT_EQ(window().drafts().currentDraftID(), std::nullopt);
    // The draft saved by fillEverything is still stored; only the window's link to it is gone.
    EXPECT_EQ(fixture.drafts.drafts().size(), 1);
    EXPECT_TRUE(window().formIsUnchanged());
    for (const Platform platform : {ig, yt, fb, li}) {
        EXPECT_EQ(window().run().progressFor(platform), UploadProgress::idle());
    }
    // Kept.
    EXPECT_EQ(form.selectedPlatforms(), (QList<Platform>{fb, ig, li, yt}));
    EXPECT_EQ(form.category(), QStringLiteral("Music"));
    EXPECT_EQ(form.youtubeLanguage(), QString());
    EXPECT_FALSE(form.shareToFeed());
    EXPECT_EQ(form.linkedinVisibility(), QStringLiteral("LOGGED_IN"));
    EXPECT_EQ(form.youtubePlaylistId(), QStringLiteral("PL1"));
    EXPECT_EQ(form.defaultTags(), (QStringList{QStringLiteral("news"), QStringLiteral("daily")}));
    EXPECT_TRUE(window().run().uploadResults().contains(fb));

    // Unlinked: the next save is a new draft.
    window().drafts().saveDraft(false);
    EXPECT_EQ(fixture.drafts.drafts().size(), 2);
}

TEST_F(FormResetTest, DefaultsSwitchedOffLeaveTheTagsEmpty) {
    fixture.form().addDefaultTag(QStringLiteral("news"));
    // Turning defaults off makes reset leave the tags empty even though a default tag exists.
    fixture.form().setDefaultTagsEnabled(false);
    fillEverything();
    resetForm(window());
    EXPECT_EQ(fixture.form().tags(), QString());
    EXPECT_FALSE(fixture.form().tagsManuallyEdited());
}

TEST_F(FormResetTest, RunningUploadKeepsItsProgressAndItsBatch) {
    fixture.fillForm({ig, yt});
    window().startUpload();
    // Lets both services start; the assertion below relies on YouTube still being mid-upload when
    // Instagram reports.
    fixture.settleStarts();
    fixture.report(ig, testing::record("done", 100, QString(), QStringLiteral("https://instagram.example/p/1")));
    ASSERT_TRUE(window().run().isUploading(Platform::youtube));
    // Reset must not reach the backend: any cancel call here fails the test.
    EXPECT_CALL(*fixture.youtubeBackend, cancelUpload).Times(0);

    resetForm(window());

    EXPECT_TRUE(fixture.youtube->progress().isUploading());
    EXPECT_TRUE(window().run().anyUploading());
    // Instagram's done progress goes back to idle while its result stays in uploadResults, and the
    // start time stays set because the batch is still open.
    EXPECT_EQ(window().run().progressFor(ig), UploadProgress::idle());
    EXPECT_TRUE(window().run().uploadResults().contains(ig));
    EXPECT_TRUE(window().run().uploadStartTime().has_value());

    // The transfer that ran on still finishes the batch.
    fixture.report(yt, testing::record("done", 100, QString(), QStringLiteral("https://youtube.example/v/2")));
    EXPECT_TRUE(window().run().allDone());
    // Exactly one history event: the batch is recorded once, when YouTube finishes after the
    // reset.
    EXPECT_EQ(fixture.history.events().size(), 1);
}

}  // namespace
}  // namespace vellomar
