/*
 * Checks how UploadViewModel turns its form into UploadMetadata for an upload and into an
 * UploadEvent for the history. It covers which fields are copied verbatim, which are cleaned, and
 * which flags depend on the platforms in the batch. Each test builds a model from a FormFixture
 * and reads the result back.
 */
#include "window/form_fixture.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using testing::FormFixture;

class UploadMetadataTest : public ::testing::Test {
protected:
    // Builds an event with only the batch and an optional Facebook link set and every other result
    // argument empty, so a test can isolate the flags that depend on the batch.
    UploadEvent event(const QList<Platform>& batch, const std::optional<QUrl>& facebookURL = std::nullopt) {
        return model->makeHistoryEvent(batch, std::nullopt, std::nullopt, facebookURL, std::nullopt, {}, {},
                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }

    // Declared before model, so the fixture exists when makeModel() runs in the member initializer
    // and outlives the model on destruction.
    FormFixture fixture;
    std::unique_ptr<UploadViewModel> model = fixture.makeModel();
};

TEST_F(UploadMetadataTest, MetadataCopiesTheFormWithCaptionFallbackAndCleanTags) {
    model->setTitle(QStringLiteral(" Hello "));
    model->setTags(QStringLiteral(" rock , <b>roll</b>,, soft   jazz "));
    model->setCoverURL(QUrl::fromLocalFile(QStringLiteral("/covers/c.png")));
    model->setPrivacy(PrivacyLevel::unlisted);
    model->setYoutubeContainsAI(true);
    model->setLinkedinVisibility(QStringLiteral("CONNECTIONS"));

    UploadMetadata metadata = model->buildMetadata();
    // The title is copied untrimmed, and with no caption set the caption falls back to the title.
    EXPECT_EQ(metadata.title, QStringLiteral(" Hello "));
    EXPECT_EQ(metadata.caption, QStringLiteral(" Hello "));
    // Tags are trimmed, empty entries are dropped, angle brackets are removed and runs of inner
    // spaces are collapsed: " <b>roll</b>" becomes "broll/b" and "soft   jazz" becomes "soft
    // jazz".
    EXPECT_EQ(metadata.tags, (QStringList{"rock", "broll/b", "soft jazz"}));
    EXPECT_EQ(metadata.coverURL, QUrl::fromLocalFile(QStringLiteral("/covers/c.png")));
    EXPECT_EQ(metadata.privacy, PrivacyLevel::unlisted);
    EXPECT_TRUE(metadata.youtubeContainsAI);
    // Fields never set keep the form's defaults.
    EXPECT_TRUE(metadata.youtubeEmbeddable);
    EXPECT_TRUE(metadata.shareToFeed);
    EXPECT_EQ(metadata.category, QStringLiteral("Entertainment"));
    EXPECT_EQ(metadata.youtubeLanguage, QStringLiteral("hr"));
    EXPECT_EQ(metadata.linkedinVisibility, QStringLiteral("CONNECTIONS"));

    model->setCaption(QStringLiteral("  "));
    // A caption of only whitespace is kept as it is rather than replaced by the title.
    EXPECT_EQ(model->buildMetadata().caption, QStringLiteral("  "));
}

TEST_F(UploadMetadataTest, EventDescribesTheFormAndTheBatch) {
    model->setTitle(QString::fromUtf8("\U0001F469\u200D\U0001F4BB"));
    model->setDescription(QStringLiteral(" \t"));
    model->setCaption(QStringLiteral("\t "));
    model->setTags(QStringLiteral("travel, <>"));
    model->setVideoURL(QUrl::fromLocalFile(QStringLiteral("/videos/My.Clip.mov")));
    model->setFacebookPostToFeed(false);
    model->setPrivacy(PrivacyLevel::isPrivate);

    // The results passed by position are a YouTube link, a Facebook link as the fourth argument,
    // Facebook as failed, YouTube as cancelled, and "quota" as the YouTube error.
    const UploadEvent recorded = model->makeHistoryEvent(
        {Platform::facebook, Platform::youtube}, QUrl(QStringLiteral("https://youtu.be/x")), std::nullopt,
        QUrl(QStringLiteral("https://www.facebook.com/reel/42/")), std::nullopt, {Platform::facebook},
        {Platform::youtube}, std::nullopt, QStringLiteral("quota"), std::nullopt, std::nullopt);

    EXPECT_EQ(recorded.id, std::nullopt);
    EXPECT_EQ(recorded.platforms, (QStringList{"facebook", "youtube"}));
    // The title is five UTF-16 units but counts as 1, so lengths count user-perceived characters.
    // Whitespace still counts, which gives 2 for both caption and description.
    EXPECT_EQ(recorded.titleLength, 1);
    EXPECT_EQ(recorded.captionLength, 2);
    EXPECT_EQ(recorded.descriptionLength, 2);
    // A caption or description of only whitespace counts as absent.
    EXPECT_FALSE(recorded.hasCaption);
    EXPECT_FALSE(recorded.hasYouTubeDescription);
    EXPECT_EQ(recorded.tagCount, 2);
    EXPECT_EQ(recorded.tagsMode, QStringLiteral("custom_only"));
    // The video title is the file name without its last extension.
    EXPECT_EQ(recorded.videoTitle, QStringLiteral("My.Clip"));
    EXPECT_EQ(recorded.youtubeURL, QStringLiteral("https://youtu.be/x"));
    // The reel link is stored without its trailing slash.
    EXPECT_EQ(recorded.facebookURL, QStringLiteral("https://www.facebook.com/reel/42"));
    EXPECT_EQ(recorded.instagramURL, std::nullopt);
    EXPECT_EQ(recorded.failedPlatforms, QStringList{"facebook"});
    EXPECT_EQ(recorded.cancelledPlatforms, QStringList{"youtube"});
    EXPECT_EQ(recorded.youtubeError, QStringLiteral("quota"));
    EXPECT_FALSE(recorded.facebookPostedToFeed);
    EXPECT_EQ(recorded.youtubePrivacy, QStringLiteral("private"));
    EXPECT_FALSE(recorded.hasCoverPhoto);
    // TikTok permissions default to allowed.
    EXPECT_TRUE(recorded.tiktokAllowComment && recorded.tiktokAllowDuet && recorded.tiktokAllowStitch);
}

TEST_F(UploadMetadataTest, PlatformDependentFlagsFollowTheBatch) {
    model->setDescription(QStringLiteral("about"));
    model->setCaption(QStringLiteral("Hi"));

    const UploadEvent withoutYouTube = event({Platform::instagram, Platform::linkedin});
    EXPECT_FALSE(withoutYouTube.hasYouTubeDescription);
    // The Instagram feed flag is true here with Instagram in the batch and false below without it.
    // The Facebook flag stays true even though Facebook is not in this batch.
    EXPECT_TRUE(withoutYouTube.instagramSharedToFeed);
    EXPECT_TRUE(withoutYouTube.facebookPostedToFeed);
    EXPECT_TRUE(withoutYouTube.hasCaption);
    // With no video chosen the video title is empty.
    EXPECT_EQ(withoutYouTube.videoTitle, QString());

    const UploadEvent withYouTube = event({Platform::youtube});
    // The description counts only when YouTube is in the batch.
    EXPECT_TRUE(withYouTube.hasYouTubeDescription);
    EXPECT_FALSE(withYouTube.instagramSharedToFeed);
}

TEST_F(UploadMetadataTest, FacebookVideoLinksAreNotStored) {
    // A link of the /videos/ form is recorded as absent, unlike the reel link above.
    EXPECT_EQ(event({Platform::facebook}, QUrl(QStringLiteral("https://www.facebook.com/1/videos/2"))).facebookURL,
              std::nullopt);
}

TEST_F(UploadMetadataTest, TagsModeUsesTheDefaultList) {
    fixture.preferences.setStringList(QStringLiteral("defaultTags"),
                                      {QStringLiteral("Travel"), QStringLiteral("Vlog")});
    // Rebuilt so the new model starts from the stored default tags.
    model = fixture.makeModel();
    model->setTags(QStringLiteral("travel, mine"));
    // "travel" matches the default "Travel" regardless of case while "mine" is extra, so the mode
    // is mixed. With defaults off, the same text gives custom_only.
    EXPECT_EQ(event({Platform::youtube}).tagsMode, QStringLiteral("mixed"));
    model->setDefaultTagsEnabled(false);
    EXPECT_EQ(event({Platform::youtube}).tagsMode, QStringLiteral("custom_only"));
}

TEST_F(UploadMetadataTest, RecordingStoresOneEventInTheHistory) {
    model->setTitle(QStringLiteral("Hello"));
    // Returns std::nullopt here and appends the built event to the fixture's history.
    EXPECT_EQ(model->recordAnalytics({Platform::youtube}, QUrl(QStringLiteral("https://youtu.be/x")), std::nullopt,
                                     std::nullopt, std::nullopt, {}, {}, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt),
              std::nullopt);

    // Exactly one event, so recording does not duplicate it.
    ASSERT_EQ(fixture.history.events().size(), 1);
    EXPECT_EQ(fixture.history.events().first().titleLength, 5);
    EXPECT_EQ(fixture.history.events().first().youtubeURL, QStringLiteral("https://youtu.be/x"));
}

}  // namespace
}  // namespace vellomar
