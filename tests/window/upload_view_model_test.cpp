/*
 * Tests UploadViewModel against a FormFixture that supplies preferences, keychain items, a
 * history, a scripted file picker and a manual scheduler. It covers which platforms start selected
 * and how their choices are written back, the default form, and change signals. It also covers how
 * video and cover files get bookmarks: a failed bookmark is retried on the scheduler, and the last
 * video becomes the picker's start location.
 */
#include "window/form_fixture.h"

#include "platform/file_bookmark.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

namespace vellomar {
namespace {

using namespace std::chrono_literals;
using testing::FormFixture;

// Preference keys for a platform's stored selection and visibility, built from the platform's raw
// value.
QString selectedKey(Platform platform) { return QStringLiteral("platformSelected_") + rawValue(platform); }

QString visibleKey(Platform platform) { return QStringLiteral("platformVisible_") + rawValue(platform); }

// The platforms whose stored selection each case checks; TikTok is not among them.
const QList<Platform> storedSelectionPlatforms = {Platform::instagram, Platform::youtube, Platform::facebook,
                                                  Platform::linkedin};

// One construction scenario: preferences and keychain items to seed before the model is made, and
// the selection and stored choices expected afterwards.
struct PreselectionCase {
    const char* name;
    QList<std::pair<QString, bool>> storedBools;
    QList<std::pair<QString, QString>> storedTexts;
    QList<KeychainKey> keychainItems;
    QList<Platform> expectedSelection;
    // The stored selection of each platform afterwards; none = never written.
    QMap<Platform, std::optional<bool>> expectedStored;
};

// Lets GoogleTest print a case by its name in failure messages.
void PrintTo(const PreselectionCase& testCase, std::ostream* out) { *out << testCase.name; }

class PreselectionTest : public ::testing::TestWithParam<PreselectionCase> {};

TEST_P(PreselectionTest, ConstructionSelectsVisibleConnectedPlatformsAndRewritesTheirChoice) {
    // Everything is seeded before makeModel(), because these cases test what construction alone
    // does.
    const PreselectionCase& testCase = GetParam();
    FormFixture fixture;
    for (const auto& [key, value] : testCase.storedBools) {
        fixture.preferences.setBool(key, value);
    }
    for (const auto& [key, value] : testCase.storedTexts) {
        fixture.preferences.setString(key, value);
    }
    // Only the presence of each keychain item matters here, not its value.
    for (KeychainKey key : testCase.keychainItems) {
        fixture.store(key, QStringLiteral("item"));
    }

    // No setter is called after this; any stored choice checked below was written during
    // construction.
    auto model = fixture.makeModel();

    EXPECT_EQ(model->selectedPlatforms(), testCase.expectedSelection);
    for (Platform platform : storedSelectionPlatforms) {
        // QMap::value gives an empty optional for a platform a case does not list, so that key
        // must stay unwritten.
        EXPECT_EQ(fixture.preferences.boolValue(selectedKey(platform)), testCase.expectedStored.value(platform))
            << rawValue(platform).toStdString();
    }
}

// Instagram needs both its access token and business id, LinkedIn its access token and person id,
// and Facebook its page token. YouTube is selected with none of them.
const QList<KeychainKey> everyConnection = {KeychainKey::igAccessToken, KeychainKey::igBusinessId,
                                            KeychainKey::fbPageToken, KeychainKey::liAccessToken,
                                            KeychainKey::liPersonId};

// With nothing stored, only YouTube is selected and written true, and an Instagram token without
// its business id does not connect Instagram. A stored false keeps a platform off and is written
// back false. The selection comes out in Facebook, Instagram, LinkedIn, YouTube order, not storage
// order. A hidden platform is neither selected nor rewritten. A value stored as text, such as
// "yes" or "hidden", counts as absent and falls back to the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreselectionTest,
    ::testing::Values(
        PreselectionCase{"firstLaunch", {}, {}, {}, {Platform::youtube}, {{Platform::youtube, true}}},
        PreselectionCase{"instagramTokenWithoutBusinessId",
                         {},
                         {},
                         {KeychainKey::igAccessToken},
                         {Platform::youtube},
                         {{Platform::youtube, true}}},
        PreselectionCase{
            "youtubeStoredOff", {{selectedKey(Platform::youtube), false}}, {}, {}, {}, {{Platform::youtube, false}}},
        PreselectionCase{"everyAccountConnected",
                         {},
                         {},
                         everyConnection,
                         {Platform::facebook, Platform::instagram, Platform::linkedin, Platform::youtube},
                         {{Platform::instagram, true},
                          {Platform::youtube, true},
                          {Platform::facebook, true},
                          {Platform::linkedin, true}}},
        PreselectionCase{"hiddenConnectedPlatformKeepsItsStoredChoice",
                         {{visibleKey(Platform::facebook), false}, {selectedKey(Platform::facebook), true}},
                         {},
                         {KeychainKey::fbPageToken},
                         {Platform::youtube},
                         {{Platform::youtube, true}, {Platform::facebook, true}}},
        PreselectionCase{"storedOffIsWrittenBackAsItWas",
                         {{selectedKey(Platform::linkedin), false}},
                         {{selectedKey(Platform::instagram), QStringLiteral("yes")}},
                         everyConnection,
                         {Platform::facebook, Platform::instagram, Platform::youtube},
                         {{Platform::instagram, true},
                          {Platform::youtube, true},
                          {Platform::facebook, true},
                          {Platform::linkedin, false}}},
        PreselectionCase{"visibilityStoredAsTextCountsAsAbsent",
                         {},
                         {{visibleKey(Platform::youtube), QStringLiteral("hidden")}},
                         {},
                         {Platform::youtube},
                         {{Platform::youtube, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UploadViewModelTest, FirstLaunchHasTheDefaultForm) {
    FormFixture fixture;
    auto model = fixture.makeModel();

    EXPECT_TRUE(model->instagramVisible());
    EXPECT_TRUE(model->youtubeVisible());
    EXPECT_TRUE(model->facebookVisible());
    EXPECT_TRUE(model->linkedinVisible());
    // TikTok alone starts hidden.
    EXPECT_FALSE(model->tiktokVisible());
    // Defaults are enabled but none are stored, so the tags text stays empty.
    EXPECT_EQ(model->tags(), QString());
    EXPECT_TRUE(model->defaultTagsEnabled());
    EXPECT_EQ(model->category(), QStringLiteral("Entertainment"));
    EXPECT_EQ(model->youtubeLanguage(), QStringLiteral("hr"));
    EXPECT_EQ(model->linkedinVisibility(), QStringLiteral("PUBLIC"));
    EXPECT_TRUE(model->shareToFeed());
    EXPECT_TRUE(model->facebookPostToFeed());
    EXPECT_TRUE(model->youtubeEmbeddable());
    EXPECT_FALSE(model->videoURL().has_value());
    EXPECT_FALSE(model->appLevelError().has_value());
}

TEST(UploadViewModelTest, StoredDefaultTagsFillTheTagsTextOnlyWhenEnabled) {
    FormFixture fixture;
    QStringList twelve;
    for (int i = 1; i <= 12; ++i) {
        twelve.append(QStringLiteral("t%1").arg(i));
    }
    fixture.preferences.setStringList(QStringLiteral("defaultTags"), twelve);

    auto enabled = fixture.makeModel();
    // The model keeps only the first ten defaults and fills the tags text with them joined by ",
    // ", as in "t1, t2, …, t10", while the stored list keeps all twelve.
    EXPECT_EQ(enabled->defaultTags(), twelve.mid(0, 10));
    EXPECT_EQ(enabled->tags(), twelve.mid(0, 10).join(QStringLiteral(", ")));
    EXPECT_EQ(fixture.preferences.stringListValue(QStringLiteral("defaultTags")), twelve);

    // With defaults disabled in preferences, a new model leaves the tags empty even though the
    // list is still stored.
    fixture.preferences.setBool(QStringLiteral("defaultTagsEnabled"), false);
    auto disabled = fixture.makeModel();
    EXPECT_FALSE(disabled->defaultTagsEnabled());
    EXPECT_EQ(disabled->tags(), QString());
}

TEST(UploadViewModelTest, SelectionChangesRewriteOnlyVisibleConnectedChoices) {
    FormFixture fixture;
    fixture.store(KeychainKey::igAccessToken, QStringLiteral("token"));  // no business id: not connected
    fixture.store(KeychainKey::fbPageToken, QStringLiteral("page"));
    auto model = fixture.makeModel();
    model->setFacebookVisible(false);

    // Instagram is inserted though not connected, and Facebook though hidden; the selection still
    // lists them in Facebook, Instagram order.
    model->insertPlatform(Platform::instagram);
    model->removePlatform(Platform::youtube);
    model->insertPlatform(Platform::facebook);

    EXPECT_EQ(model->selectedPlatforms(), (QList<Platform>{Platform::facebook, Platform::instagram}));
    // Instagram's choice is never written because it is not connected, while removing the visible,
    // connected YouTube writes false.
    EXPECT_FALSE(fixture.preferences.contains(selectedKey(Platform::instagram)));
    EXPECT_EQ(fixture.preferences.boolValue(selectedKey(Platform::youtube)), false);
    // Written true while Facebook was visible at construction; hidden since, so untouched.
    EXPECT_EQ(fixture.preferences.boolValue(selectedKey(Platform::facebook)), true);
}

TEST(UploadViewModelTest, EqualSelectionIsNotAnnouncedButStillStored) {
    FormFixture fixture;
    auto model = fixture.makeModel();
    // One spy counts the model's selection signal and the other counts every preference write.
    QSignalSpy announced(model.get(), &UploadViewModel::selectedPlatformsChanged);
    QSignalSpy written(&fixture.preferences, &Preferences::valueChanged);

    // After first launch YouTube is already the whole selection, so this list is equal to it.
    model->setSelectedPlatforms({Platform::youtube});
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(written.count(), 1);

    // In-place changes are always announced, even when nothing changes.
    model->removePlatform(Platform::tiktok);
    // Removing TikTok, which was never selected, still counts as a change and a write.
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(written.count(), 2);
}

TEST(UploadViewModelTest, YouTubeLeavingTheSelectionEmptiesTheTags) {
    FormFixture fixture;
    fixture.preferences.setStringList(QStringLiteral("defaultTags"), {QStringLiteral("travel")});
    auto model = fixture.makeModel();
    model->setTags(QStringLiteral("travel, mine"));
    // The manual-edit flag is set so the test can show that YouTube leaving resets it.
    model->setTagsManuallyEdited(true);

    model->insertPlatform(Platform::facebook);
    // Adding another platform while YouTube stays leaves the tags alone.
    EXPECT_EQ(model->tags(), QStringLiteral("travel, mine"));

    model->removePlatform(Platform::youtube);
    // Removing YouTube clears both the tags and the manual-edit flag, even though the text was
    // edited by hand.
    EXPECT_EQ(model->tags(), QString());
    EXPECT_FALSE(model->tagsManuallyEdited());

    model->insertPlatform(Platform::youtube);
    // Bringing YouTube back does not refill the default tags.
    EXPECT_EQ(model->tags(), QString());
}

TEST(UploadViewModelTest, ScalarFieldsAnnounceOnlyRealChanges) {
    FormFixture fixture;
    auto model = fixture.makeModel();
    QSignalSpy title(model.get(), &UploadViewModel::titleChanged);
    QSignalSpy error(model.get(), &UploadViewModel::appLevelErrorChanged);

    model->setTitle(QStringLiteral("Hello"));
    model->setTitle(QStringLiteral("Hello"));
    // Setting nullopt over nullopt is no change. The first empty string is a change and the second
    // is not.
    model->setAppLevelError(std::nullopt);
    model->setAppLevelError(QString());
    model->setAppLevelError(QString());

    EXPECT_EQ(title.count(), 1);
    EXPECT_EQ(error.count(), 1);  // absent and empty text differ
}

// --- Bookmarks and pickers ---

class BookmarkTest : public ::testing::Test {
protected:
    QUrl fileUrl(const QString& name) const { return QUrl::fromLocalFile(fixture.folder.filePath(name)); }
    QString path(const QString& name) const { return fixture.folder.filePath(name); }
    // The QFile closes when it goes out of scope, so the bytes are on disk before the model looks
    // at the file.
    void createFile(const QString& name) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("video");
    }
    // A bookmark made directly, to compare with what the model stored.
    std::optional<QByteArray> bookmarkOf(const QString& name) const { return FileBookmark::create(path(name)); }
    // Bookmark data the video picker starts from.
    std::optional<QByteArray> lastVideoFolder() const {
        return fixture.preferences.dataValue(QStringLiteral("lastVideoFolder"));
    }

    // Declared before model, so makeModel() can run in the member initializer.
    FormFixture fixture;
    std::unique_ptr<UploadViewModel> model = fixture.makeModel();
};

TEST_F(BookmarkTest, ABookmarkThatCanBeMadeAtOnceIsKeptAndRemembered) {
    createFile(QStringLiteral("clip.mp4"));
    model->setVideoURL(fileUrl(QStringLiteral("clip.mp4")));

    EXPECT_EQ(model->videoBookmark(), bookmarkOf(QStringLiteral("clip.mp4")));
    // The remembered location is the bookmark of the video file itself.
    EXPECT_EQ(lastVideoFolder(), bookmarkOf(QStringLiteral("clip.mp4")));
    // A bookmark made at once leaves no retry pending.
    EXPECT_EQ(fixture.scheduler.pendingCount(), 0u);

    model->setVideoURL(std::nullopt);
    EXPECT_FALSE(model->videoBookmark().has_value());
    // Clearing the video drops its bookmark but keeps the remembered location.
    EXPECT_EQ(lastVideoFolder(), bookmarkOf(QStringLiteral("clip.mp4")));
}

TEST_F(BookmarkTest, AFailingBookmarkIsRetriedFiveTimesThenGivenUp) {
    createFile(QStringLiteral("old.mp4"));
    model->setVideoURL(fileUrl(QStringLiteral("old.mp4")));
    // missing.mp4 does not exist, so its bookmark fails and retries are scheduled. After the last
    // one the model holds no bookmark, and the remembered location stays at old.mp4.
    model->setVideoURL(fileUrl(QStringLiteral("missing.mp4")));

    // The last retry is still pending at 749 ms and gone at 750 ms. With the 150 ms step seen in
    // the next test, that makes five attempts.
    fixture.scheduler.advance(749ms);
    EXPECT_EQ(fixture.scheduler.pendingCount(), 1u);
    fixture.scheduler.advance(1ms);
    EXPECT_EQ(fixture.scheduler.pendingCount(), 0u);
    EXPECT_FALSE(model->videoBookmark().has_value());
    EXPECT_EQ(lastVideoFolder(), bookmarkOf(QStringLiteral("old.mp4")));
}

TEST_F(BookmarkTest, ARetryThatSucceedsStoresTheBookmark) {
    model->setVideoURL(fileUrl(QStringLiteral("late.mp4")));
    // The first retry, at 150 ms, runs while the file is still absent and schedules another.
    fixture.scheduler.advance(150ms);
    EXPECT_FALSE(model->videoBookmark().has_value());

    createFile(QStringLiteral("late.mp4"));
    // The next retry finds the file, stores and remembers its bookmark, and schedules nothing
    // more.
    fixture.scheduler.advance(150ms);
    EXPECT_EQ(model->videoBookmark(), bookmarkOf(QStringLiteral("late.mp4")));
    EXPECT_EQ(lastVideoFolder(), bookmarkOf(QStringLiteral("late.mp4")));
    EXPECT_EQ(fixture.scheduler.pendingCount(), 0u);
}

TEST_F(BookmarkTest, APendingRetryForAReplacedFileChangesNothing) {
    model->setVideoURL(fileUrl(QStringLiteral("first.mp4")));
    createFile(QStringLiteral("second.mp4"));
    model->setVideoURL(fileUrl(QStringLiteral("second.mp4")));
    // first.mp4 now exists, so a retry left over for it would succeed unless it is ignored.
    createFile(QStringLiteral("first.mp4"));

    // ManualScheduler also runs retries scheduled during this call, so one second covers every
    // retry that falls due.
    fixture.scheduler.advance(1s);
    EXPECT_EQ(model->videoBookmark(), bookmarkOf(QStringLiteral("second.mp4")));
    EXPECT_EQ(lastVideoFolder(), bookmarkOf(QStringLiteral("second.mp4")));
}

TEST_F(BookmarkTest, AssigningTheSameFileAgainCapturesItsBookmarkAgainSilently) {
    createFile(QStringLiteral("cover.png"));
    model->setCoverURL(fileUrl(QStringLiteral("cover.png")));
    ASSERT_TRUE(model->coverBookmark().has_value());
    // Deleting the file makes a fresh capture fail.
    QFile::remove(path(QStringLiteral("cover.png")));
    QSignalSpy coverChanged(model.get(), &UploadViewModel::coverURLChanged);

    // The URL is unchanged, so no signal is sent, but the bookmark is taken again and, failing, is
    // cleared.
    model->setCoverURL(fileUrl(QStringLiteral("cover.png")));

    EXPECT_EQ(coverChanged.count(), 0);
    EXPECT_FALSE(model->coverBookmark().has_value());
    EXPECT_FALSE(lastVideoFolder().has_value());  // only the video is remembered
}

TEST_F(BookmarkTest, TheVideoPickerStartsWhereTheLastVideoWas) {
    createFile(QStringLiteral("one.mp4"));
    // One accepted answer with a file, then a cancel.
    fixture.picker.answers = {{true, fileUrl(QStringLiteral("one.mp4"))}, {false, std::nullopt}};

    model->openFilePicker();
    model->openFilePicker();  // cancelled: nothing changes

    ASSERT_EQ(fixture.picker.requests.size(), 2);
    EXPECT_EQ(fixture.picker.requests[0].startLocation, std::nullopt);
    // The second panel opens at the path of the file picked first.
    EXPECT_EQ(fixture.picker.requests[1].startLocation, path(QStringLiteral("one.mp4")));
    // The video panel carries no message.
    EXPECT_EQ(fixture.picker.requests[1].message, QString());
    EXPECT_TRUE(fixture.picker.requests[1].acceptedTypes.contains(QStringLiteral("video/mp4")));
    EXPECT_EQ(model->videoURL(), fileUrl(QStringLiteral("one.mp4")));
}

TEST_F(BookmarkTest, TheCoverPickerAsksForAnImageWithoutStartFolder) {
    createFile(QStringLiteral("one.mp4"));
    model->setVideoURL(fileUrl(QStringLiteral("one.mp4")));
    fixture.picker.answers = {{true, fileUrl(QStringLiteral("cover.jpg"))}, {true, std::nullopt}};

    model->openCoverPicker();
    EXPECT_EQ(model->coverURL(), fileUrl(QStringLiteral("cover.jpg")));
    model->openCoverPicker();  // confirmed without a file
    // An accepted answer with no file clears the cover rather than keeping the previous one.
    EXPECT_EQ(model->coverURL(), std::nullopt);

    const FilePickerRequest& request = fixture.picker.requests.first();
    // Unlike the video panel, the cover panel gets no start location, even though a video is set.
    EXPECT_EQ(request.startLocation, std::nullopt);
    EXPECT_EQ(request.message, QStringLiteral("Choose a cover photo / thumbnail"));
    EXPECT_EQ(request.acceptedTypes.first(), QStringLiteral("image/jpeg"));
}

}  // namespace
}  // namespace vellomar
