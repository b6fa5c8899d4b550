/*
 * Tests the window's pure helpers (platform order parsing, duration labels, tag counting, form
 * focus order) and the `ContentView` state that rests on preferences, validation and upload
 * progress. Table-driven cases feed inputs and expected outputs straight to the helpers. The
 * `ContentView` tests build a `WindowFixture`, sometimes arranging preferences or connections
 * before the window is first requested, and then read the window's properties and the preferences
 * it writes back.
 */
#include "window/duration_label.h"
#include "window/form_field.h"
#include "window/platform_order.h"
#include "window/tags_counter.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using testing::WindowFixture;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

TEST(PlatformOrderTest, StoredOrderKeepsKnownKeysThenAppendsTheRest) {
    const struct {
        QString stored;
        QList<Platform> order;
    } cases[] = {
        {QStringLiteral("youtube,sound,,facebook"), {yt, fb, ig, li, tt}},
        {QStringLiteral("Youtube,linkedin"), {li, fb, ig, yt, tt}},
        {QString(), {fb, ig, li, yt, tt}},
        {QStringLiteral("tiktok,youtube,tiktok"), {tt, yt, fb, ig, li}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformOrder::parse(c.stored), c.order) << c.stored.toStdString();
    }
    // Writing an order gives lowercase keys joined by commas, with no spaces.
    EXPECT_EQ(PlatformOrder::text({yt, fb, ig, li, tt}), QStringLiteral("youtube,facebook,instagram,linkedin,tiktok"));
}

TEST(DurationLabelTest, WholeSecondsThenMinutesWithoutHours) {
    const QDateTime start(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    const struct {
        DurationOutcome outcome;
        qint64 elapsedMs;
        QString label;
    } cases[] = {
        {DurationOutcome::done, 59'900, QStringLiteral("Done \u00B7 59s")},
        {DurationOutcome::done, 60'000, QStringLiteral("Done \u00B7 1m 0s")},
        {DurationOutcome::failed, 3'600'000, QStringLiteral("Failed \u00B7 60m 0s")},
        {DurationOutcome::failed, 0, QStringLiteral("Failed \u00B7 0s")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(durationLabel(c.outcome, start, start.addMSecs(c.elapsedMs)), c.label);
    }
    // Without a start time there is no duration, only the bare outcome text.
    EXPECT_EQ(durationLabel(DurationOutcome::done, std::nullopt, start), QStringLiteral("Done!"));
    EXPECT_EQ(durationLabel(DurationOutcome::failed, std::nullopt, start), QStringLiteral("Failed"));
}

TEST(TagsCounterTest, CountsTheNormalisedTextAsTheUserSeesIt) {
    const struct {
        QString tags;
        QString normalised;
        int count;
    } cases[] = {
        {QStringLiteral(" a , b  c ,, , d "), QStringLiteral("a,b c,,d"), 8},
        {QStringLiteral("\tx\u00A0\u00A0y"), QStringLiteral("x y"), 3},
        {QStringLiteral("line\nbreak"), QStringLiteral("line\nbreak"), 10},
        {QStringLiteral("\U0001F44D\U0001F3FD, caf\u0065\u0301"),
         QStringLiteral("\U0001F44D\U0001F3FD,caf\u0065\u0301"), 6},
        {QString(), QString(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TagsCounter::normalised(c.tags), c.normalised) << c.tags.toStdString();
        EXPECT_EQ(TagsCounter::count(c.tags), c.count) << c.tags.toStdString();
    }
}

TEST(FormFocusOrderTest, FollowsTheFieldsTheSelectionShows) {
    using F = FormField;
    const struct {
        QList<Platform> selected;
        F after;
        std::optional<F> next;
    } cases[] = {
        {{yt, ig}, F::coverPhoto, F::description},
        {{yt, ig}, F::title, F::caption},
        {{yt, ig}, F::playlistId, std::nullopt},
        {{li}, F::title, std::nullopt},
        {{li}, F::caption, F::coverPhoto},
        {{li}, F::coverPhoto, std::nullopt},
        {{yt}, F::title, F::description},
        {{fb}, F::title, F::caption},
        {{}, F::caption, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextFormField(c.selected, c.after), c.next);
    }
    // For YouTube plus Instagram the full order runs from title through the playlist ID.
    EXPECT_EQ(formFocusOrder({yt, ig}),
              (QList<F>{F::title, F::caption, F::coverPhoto, F::description, F::tags, F::location, F::playlistId}));
}

TEST(ContentViewStateTest, FirstLaunchStartsIdleWithDefaults) {
    WindowFixture fixture;
    ContentView& window = fixture.window();

    // With no preferences and no connections, only YouTube starts selected, and TikTok starts
    // hidden.
    EXPECT_EQ(fixture.form().selectedPlatforms(), QList<Platform>{yt});
    EXPECT_TRUE(window.visiblePref(Platform::instagram) && window.visiblePref(Platform::youtube) &&
                window.visiblePref(Platform::facebook) && window.visiblePref(Platform::linkedin));
    EXPECT_FALSE(window.visiblePref(Platform::tiktok));
    EXPECT_EQ(window.platformOrder(), (QList<Platform>{fb, ig, li, yt, tt}));
    EXPECT_EQ(window.visiblePlatforms(), (QList<Platform>{fb, ig, li, yt}));
    EXPECT_TRUE(window.formIsUnchanged());
    const BatchRun& run = window.run();
    EXPECT_FALSE(run.allDone() || run.allFailed() || run.partialSuccess() || run.allCancelled() || run.anyUploading() ||
                 run.isUploading());
    // With no upload started there is no start time, so the label is the bare "Done!".
    EXPECT_EQ(window.run().uploadDurationLabel(), QStringLiteral("Done!"));
    EXPECT_EQ(window.run().progressFor(tt), UploadProgress::idle());
    EXPECT_FALSE(window.platformIsConfigured(tt));
    // The form's default category and language are the first entries of the window's lists.
    EXPECT_EQ(window.youtubeCategories().first(), fixture.form().category());
    EXPECT_EQ(window.youtubeLanguages().first().code, fixture.form().youtubeLanguage());
    EXPECT_EQ(ContentView::inputBg().opacity, 0.2);
    // Construction writes only the stored choice of the one platform it selected.
    EXPECT_EQ(fixture.preferences.boolValue(QStringLiteral("platformSelected_youtube")), true);
    EXPECT_FALSE(fixture.preferences.contains(QStringLiteral("platformSelected_instagram")));
    EXPECT_FALSE(fixture.preferences.contains(QStringLiteral("platformOrder")));
}

TEST(ContentViewStateTest, ConstructionPreselectsConnectedPlatformsFromThePreferences) {
    WindowFixture fixture;
    // Connections and preferences are set before `window()` is first called, so construction reads
    // them.
    fixture.connectAll();
    fixture.preferences.setBool(QStringLiteral("platformSelected_facebook"), false);
    fixture.preferences.setBool(QStringLiteral("platformVisible_linkedin"), false);
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);

    ContentView& window = fixture.window();
    // Facebook is unselected by its stored choice, and hidden LinkedIn is not selected; TikTok is
    // visible but not selected.
    EXPECT_EQ(fixture.form().selectedPlatforms(), (QList<Platform>{ig, yt}));
    EXPECT_EQ(window.visiblePlatforms(), (QList<Platform>{fb, ig, yt, tt}));
}

TEST(ContentViewStateTest, PreferenceBoundValuesFollowThePreferences) {
    WindowFixture fixture;
    fixture.connectAll();
    ContentView& window = fixture.window();
    ASSERT_TRUE(fixture.form().isSelected(fb));

    // The settings window hides Facebook: the form follows and drops it.
    fixture.preferences.setBool(QStringLiteral("platformVisible_facebook"), false);
    EXPECT_FALSE(window.visiblePref(Platform::facebook));
    EXPECT_FALSE(fixture.form().facebookVisible());
    EXPECT_FALSE(fixture.form().isSelected(fb));

    // Showing it again does not select it.
    window.setVisiblePref(Platform::facebook, true);
    EXPECT_TRUE(fixture.form().facebookVisible());
    EXPECT_FALSE(fixture.form().isSelected(fb));

    window.savePlatformOrder({yt, li, fb, ig, tt});
    EXPECT_EQ(fixture.preferences.stringValue(QStringLiteral("platformOrder")),
              QStringLiteral("youtube,linkedin,facebook,instagram,tiktok"));
    // The visible list follows the saved order but leaves out TikTok, which is still hidden by
    // default.
    EXPECT_EQ(window.visiblePlatforms(), (QList<Platform>{yt, li, fb, ig}));
}

TEST(ContentViewStateTest, ErrorMessagesNameTheSelectedPlatforms) {
    const struct {
        QList<Platform> selected;
        QString title;
        QString caption;
    } cases[] = {
        {{yt, fb},
         QStringLiteral("Title is required for YouTube and Facebook"),
         QStringLiteral("Caption is required for Facebook")},
        {{yt, ig},
         QStringLiteral("Title is required for YouTube"),
         QStringLiteral("Caption is required for Instagram")},
        {{fb, ig},
         QStringLiteral("Title is required for Facebook"),
         QStringLiteral("Caption is required for Instagram and Facebook")},
        {{li}, QStringLiteral("Title is required for Facebook"), QStringLiteral("Caption is required for Instagram")},
    };
    // One fixture serves every case; each case replaces the selection before the messages are
    // read.
    WindowFixture fixture;
    fixture.connectAll();
    for (const auto& c : cases) {
        fixture.form().setSelectedPlatforms(c.selected);
        EXPECT_EQ(fixture.window().titleErrorMessage(), c.title);
        EXPECT_EQ(fixture.window().captionErrorMessage(), c.caption);
    }
}

TEST(ContentViewStateTest, AMissingTitleOrCaptionErrorGoesWithTheTextsNextChange) {
    WindowFixture fixture;
    ContentView& window = fixture.window();
    window.setShowTitleError(true);
    window.setShowCaptionError(true);
    // Changing the caption hides only the caption error; the title error stays until the title
    // changes.
    fixture.form().setCaption(QStringLiteral("Hello"));
    EXPECT_TRUE(window.showTitleError());
    EXPECT_FALSE(window.showCaptionError());
    fixture.form().setTitle(QStringLiteral("Launch"));
    EXPECT_FALSE(window.showTitleError());
}

TEST(ContentViewStateTest, CoverChecksReadTheFile) {
    WindowFixture fixture;
    ContentView& window = fixture.window();
    // With no cover chosen, the format counts as valid and there is no size.
    EXPECT_TRUE(window.coverPhotoValidFormat());
    EXPECT_EQ(window.coverPhotoSizeMB(), std::nullopt);

    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {QStringLiteral("cover.JPG"), true},  {QStringLiteral("cover.png"), true},
        {QStringLiteral("cover.jpeg"), true}, {QStringLiteral("cover.heic"), false},
        {QStringLiteral("cover"), false},
    };
    for (const auto& c : cases) {
        fixture.form().setCoverURL(QUrl::fromLocalFile(fixture.folder.filePath(c.name)));
        EXPECT_EQ(window.coverPhotoValidFormat(), c.valid) << c.name.toStdString();
    }
    // A cover that is not there has no size.
    EXPECT_EQ(window.coverPhotoSizeMB(), std::nullopt);

    QFile file(fixture.folder.filePath(QStringLiteral("big.png")));
    // 1 572 864 bytes divided by 1 048 576 gives exactly 1.5 MB.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(1572864));
    fixture.form().setCoverURL(QUrl::fromLocalFile(file.fileName()));
    EXPECT_EQ(window.coverPhotoSizeMB(), 1.5);
    EXPECT_FALSE(window.formIsUnchanged());
}

TEST(ContentViewStateTest, TagsFieldMarksEditsAndCounts) {
    WindowFixture fixture;
    ContentView& window = fixture.window();
    // The binding stores the raw text and marks the tags as hand-edited.
    window.setTagsBinding(QStringLiteral(" rock ,  soft   jazz "));
    EXPECT_TRUE(fixture.form().tagsManuallyEdited());
    EXPECT_EQ(fixture.form().tags(), QStringLiteral(" rock ,  soft   jazz "));
    // The count uses the normalised "rock,soft jazz": 4 + 1 + 9 = 14 characters.
    EXPECT_EQ(TagsCounter::count(fixture.form().tags()), 14);
    EXPECT_FALSE(window.formIsUnchanged());
}

TEST(ContentViewStateTest, OverallBarNeverMovesBackwardsDuringABatch) {
    WindowFixture fixture;
    ContentView& window = fixture.window();
    // A service still uploading is what keeps the peak in place.
    fixture.service(yt).setProgress(UploadProgress::uploading(40, QStringLiteral("Uploading")));

    window.run().handleOverallProgressChange(40);
    // A lower overall value while a service uploads does not pull the bar back from its peak of
    // 40.
    window.run().handleOverallProgressChange(25);
    EXPECT_EQ(window.run().peakProgress(), 40);
    EXPECT_EQ(window.run().displayedProgress(), 40);

    fixture.service(yt).setProgress(UploadProgress::idle());
    // Once no service is uploading, the update resets the peak, and the bar shows the new value's
    // floor of 0.
    window.run().handleOverallProgressChange(25);
    EXPECT_EQ(window.run().peakProgress(), 0);
    EXPECT_EQ(window.run().displayedProgress(), 0);
}

TEST(ContentViewStateTest, BadgeColoursByExactCode) {
    EXPECT_EQ(ContentView::platformBadgeColor(QStringLiteral("YT")), Color::fromHex(QStringLiteral("#FF0000")));
    EXPECT_EQ(ContentView::platformBadgeColor(QStringLiteral("IG")), Color::fromHex(QStringLiteral("#E1306C")));
    EXPECT_EQ(ContentView::platformBadgeColor(QStringLiteral("FB")), Color::fromHex(QStringLiteral("#1877F2")));
    // Codes are matched exactly and with case: "in" gets LinkedIn's blue while "IN" gets a
    // different colour.
    EXPECT_EQ(ContentView::platformBadgeColor(QStringLiteral("in")), Color::fromHex(QStringLiteral("#0A66C2")));
    EXPECT_EQ(ContentView::platformBadgeColor(QStringLiteral("IN")), Color::fromHex(QStringLiteral("#010101")));
}

}  // namespace
}  // namespace vellomar
