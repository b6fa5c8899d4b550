/*
 * Exercises the main form panel through its real widgets and checks what shows on screen, what
 * lands in the form and draft store, and what the upload backends and history receive. Each test
 * opens the panel through a fresh PanelFixture with a chosen list of platforms before touching
 * anything, because the fixture's lookups search the panel it builds. Input goes through clicks
 * and key presses on widgets found by object name, or straight into the form, and assertions then
 * read those same named widgets or the fixture's stores.
 */
#include "panel_fixture.h"

#include "ui/controls/styled_text_field.h"
#include "ui/controls/toggle_pill.h"
#include "ui/form/advanced_box.h"
#include "ui/form/choice_picker.h"
#include "ui/form/cover_photo_button.h"
#include "ui/form/description_editor.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using ::testing::_;
using ::testing::DoAll;
using testing::PanelFixture;
using ::testing::SaveArg;

// Short names for the platform lists handed to open and to the form.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;

class MainPanelTest : public ::testing::Test {
protected:
    // Goes through the fixture's find, so a wrong object name fails the test with that name
    // printed before the click is sent.
    void click(const char* name) { QTest::mouseClick(f.find<QWidget>(name), Qt::LeftButton); }

    // Google Test builds a new test object per test, so each test starts from its own fixture and
    // window state.
    PanelFixture f;
};

TEST_F(MainPanelTest, EmptySelectionShowsTheWayToSettings) {
    f.open({});
    // The empty panel keeps a fixed width of 533.
    EXPECT_EQ(f.panel->width(), 533);
    EXPECT_TRUE(f.shown("empty_state"));
    EXPECT_FALSE(f.shown("form_frame"));
    EXPECT_EQ(f.find<QLabel>("empty_state_text")->text(),
              QStringLiteral("Connect a platform in Settings to get vellomaring."));
    // The button opens settings once and leaves the general tab selected in preferences.
    click("open_settings");
    EXPECT_EQ(f.settingsOpened, 1);
    EXPECT_EQ(f.preferences.stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("general"));

    // Form edits made while the empty state is up must survive the switch to the form: the title
    // set here reappears in title_field once a platform is inserted.
    f.form().setTitle(QStringLiteral("kept"));
    f.form().insertPlatform(yt);
    EXPECT_FALSE(f.shown("empty_state"));
    EXPECT_TRUE(f.shown("form_frame"));
    EXPECT_EQ(f.find<QLineEdit>("title_field")->text(), QStringLiteral("kept"));
}

TEST_F(MainPanelTest, SaveAsNewAppearsWithADraftAndStoresANewOneEachTime) {
    f.open({yt});
    // No draft exists yet, so only reset is offered.
    EXPECT_FALSE(f.shown("save_as_new"));
    EXPECT_TRUE(f.shown("reset"));
    // Creates the first draft; from here on save_as_new is visible and currentDraftID holds a
    // value, which the next line relies on.
    f.window().drafts().saveDraft(false);
    ASSERT_TRUE(f.shown("save_as_new"));
    const qint64 first = *f.window().drafts().currentDraftID();
    click("save_as_new");
    click("save_as_new");
    // One draft from saveDraft plus one per click gives 3, so the button never overwrites the
    // current draft.
    EXPECT_EQ(f.drafts.drafts().size(), 3);
    EXPECT_GT(*f.window().drafts().currentDraftID(), first);
    qint64 newest = 0;
    // Finds the highest stored id, which the current draft must match after the last click.
    for (const Draft& draft : f.drafts.drafts()) newest = std::max(newest, *draft.id);
    EXPECT_EQ(f.window().drafts().currentDraftID(), newest);

    click("reset");
    EXPECT_FALSE(f.shown("save_as_new"));
    // Reset hides save_as_new again but deletes none of the three stored drafts.
    EXPECT_EQ(f.drafts.drafts().size(), 3);
}

TEST_F(MainPanelTest, ResetEmptiesTheFieldsOnScreenButNotARunningUpload) {
    // Set before open so the tags field starts with this default tag.
    f.form().addDefaultTag(QStringLiteral("news"));
    f.open({ig, yt});
    QTest::keyClicks(f.find<QLineEdit>("title_field"), QStringLiteral("My title"));
    QTest::keyClicks(f.find<QLineEdit>("caption_field"), QStringLiteral("My caption"));
    QTest::keyClicks(f.find<DescriptionEditor>("description_editor"), QStringLiteral("Words"));
    // Appended after the default, making the field read "news, x".
    QTest::keyClicks(f.find<QLineEdit>("tags_field"), QStringLiteral(", x"));
    f.form().setVideoURL(f.makeFile(QStringLiteral("clip.mp4")));
    f.window().startUpload();
    // Lets the started uploads settle before checking that they are running.
    f.settleStarts();
    ASSERT_TRUE(f.window().run().isUploading(Platform::youtube));

    click("reset");
    EXPECT_TRUE(f.find<QLineEdit>("title_field")->text().isEmpty());
    EXPECT_TRUE(f.find<QLineEdit>("caption_field")->text().isEmpty());
    EXPECT_TRUE(f.find<DescriptionEditor>("description_editor")->toPlainText().isEmpty());
    // Reset brings the tags back to the default "news" rather than clearing them.
    EXPECT_EQ(f.find<QLineEdit>("tags_field")->text(), QStringLiteral("news"));
    EXPECT_TRUE(f.window().run().isUploading(Platform::youtube));
    EXPECT_TRUE(f.window().run().isUploading(Platform::instagram));
    // The title row stays disabled because both uploads keep running after reset.
    EXPECT_FALSE(f.find<QWidget>("title_row")->isEnabled());
}

// Everything typed into the widgets reaches the platforms and the history.
TEST_F(MainPanelTest, FilledFormUploadsWhatWasTyped) {
    f.open({fb, ig, li, yt});
    UploadMetadata youtubeMetadata;
    // Keeps the metadata YouTube receives for the checks further down and marks its record as
    // uploading.
    EXPECT_CALL(*f.youtubeBackend, upload(_, _))
        .WillOnce(DoAll(SaveArg<1>(&youtubeMetadata),
                        ::testing::InvokeWithoutArgs([&] { f.records[yt] = testing::record("uploading"); })));
    // Facebook gets caption before title, and false for the feed flag because its pill starts on
    // and is clicked off below.
    EXPECT_CALL(*f.facebookBackend,
                upload(_, QStringLiteral("Caption \U0001F44D"), QStringLiteral("Title <b>x</b>"), false, _));
    // LinkedIn gets title before caption, the value stored for "Connections only", and true for
    // disabled resharing.
    EXPECT_CALL(*f.linkedinBackend, upload(_, QStringLiteral("Title <b>x</b>"), QStringLiteral("Caption \U0001F44D"),
                                           QStringLiteral("CONNECTIONS"), true, _));

    QTest::keyClicks(f.find<QLineEdit>("title_field"), QStringLiteral("Title <b>x</b>"));
    f.find<QLineEdit>("caption_field")->insert(QStringLiteral("Caption \U0001F44D"));
    const QString cover = f.folder.filePath(QStringLiteral("cover.png"));
    QFile(cover).open(QIODevice::WriteOnly);
    // Queues one accepted answer, so the cover button's file picker returns this cover file.
    f.picker.answers.append({true, QUrl::fromLocalFile(cover)});
    click("cover_button");
    QTest::keyClicks(f.find<DescriptionEditor>("description_editor"), QStringLiteral("Line one"));
    QTest::keyClick(f.find<DescriptionEditor>("description_editor"), Qt::Key_Return);
    QTest::keyClicks(f.find<DescriptionEditor>("description_editor"), QStringLiteral("Line two"));
    QTest::keyClicks(f.find<QLineEdit>("tags_field"), QStringLiteral("alpha,  beta"));
    for (const char* box : {"facebook_box", "instagram_box", "linkedin_box", "youtube_box"}) {
        // Boxes build their controls only when opened, so each header is clicked before its pills
        // and pickers are looked up.
        QTest::mouseClick(f.find<AdvancedBox>(box)->header(), Qt::LeftButton);
    }
    for (const char* pill :
         {"facebook_post_to_feed", "instagram_share_to_feed", "linkedin_disable_resharing", "youtube_contains_ai"}) {
        // Each click flips a default: the Facebook and Instagram feed pills go from on to off, and
        // LinkedIn resharing and YouTube AI go from off to on.
        click(pill);
    }
    const auto pick = [&](const char* name, const char* shown) {
        auto* picker = f.find<ChoicePicker>(name);
        const int index = picker->findText(QString::fromUtf8(shown));
        picker->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is raised by hand to act like a
        // user's pick.
        Q_EMIT picker->activated(index);
    };
    pick("linkedin_visibility", "Connections only");
    pick("youtube_category", "Gaming");
    pick("youtube_privacy", "Unlisted");
    pick("youtube_language", "English");
    QTest::keyClicks(f.find<QLineEdit>("youtube_location"), QStringLiteral("Zagreb"));
    QTest::keyClicks(f.find<QLineEdit>("youtube_playlist_id"), QStringLiteral("PL1"));
    // The video file's name without its extension becomes the history's videoTitle, "clip".
    f.form().setVideoURL(f.makeFile(QStringLiteral("clip.mp4")));

    f.window().startUpload();
    f.settleStarts();
    EXPECT_EQ(youtubeMetadata.title, QStringLiteral("Title <b>x</b>"));
    EXPECT_EQ(youtubeMetadata.description, QStringLiteral("Line one\nLine two"));
    // "alpha,  beta" is split at the comma and trimmed into two tags.
    EXPECT_EQ(youtubeMetadata.tags, (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(youtubeMetadata.category, QStringLiteral("Gaming"));
    EXPECT_EQ(youtubeMetadata.privacy, PrivacyLevel::unlisted);
    // The shown name "English" is stored as the code "en".
    EXPECT_EQ(youtubeMetadata.youtubeLanguage, QStringLiteral("en"));
    EXPECT_TRUE(youtubeMetadata.youtubeContainsAI);
    EXPECT_EQ(youtubeMetadata.youtubeLocation, QStringLiteral("Zagreb"));
    EXPECT_EQ(youtubeMetadata.youtubePlaylistId, QStringLiteral("PL1"));
    EXPECT_EQ(youtubeMetadata.coverURL, QUrl::fromLocalFile(cover));
    EXPECT_FALSE(youtubeMetadata.shareToFeed);

    for (const Platform platform : {ig, yt, fb, li}) {
        // The history event is checked only after every selected platform has reported done.
        f.report(platform, testing::record("done", 100, QString(), QStringLiteral("https://example.com/1")));
    }
    ASSERT_EQ(f.history.events().size(), 1);
    const UploadEvent& event = f.history.events().first();
    EXPECT_EQ(event.videoTitle, QStringLiteral("clip"));
    // Title "Title <b>x</b>" is counted as typed with its markup: 5 + 1 + 3 + 1 + 4 = 14.
    EXPECT_EQ(event.titleLength, 14);
    // "Caption " is 8, and the emoji counts as 1 even though it takes two UTF-16 units, giving 9.
    EXPECT_EQ(event.captionLength, 9);
    // "Line one" (8) plus the Return's newline (1) plus "Line two" (8) is 17.
    EXPECT_EQ(event.descriptionLength, 17);
    EXPECT_EQ(event.tagCount, 2);
    EXPECT_EQ(event.tagsMode, QStringLiteral("custom_only"));
    EXPECT_TRUE(event.hasCoverPhoto && event.hasCaption && event.hasYouTubeDescription);
    EXPECT_FALSE(event.instagramSharedToFeed);
    EXPECT_FALSE(event.facebookPostedToFeed);
    EXPECT_EQ(event.linkedinVisibility, QStringLiteral("CONNECTIONS"));
    EXPECT_TRUE(event.linkedinDisableResharing);
    EXPECT_EQ(event.youtubePrivacy, QStringLiteral("unlisted"));
}

}  // namespace
}  // namespace vellomar
