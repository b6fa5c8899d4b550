/*
 * Tests for VideoDropZone: how it checks a chosen video's size, then its duration, then asks for a
 * thumbnail frame, and how it handles drops, clicks and its fixed text. The fixture connects the
 * zone to an UploadViewModel from FormFixture and to a FakeVideoProbe that scripts duration and
 * frame answers per path. Most tests set the model's video URL and wait for checkFinished, because
 * the check runs asynchronously. Each test then reads the zone's content state, error text and
 * duration string, and the probe's recorded calls.
 */
#include "platform/private_temp_copy.h"
#include "window/fake_video_probe.h"
#include "window/form_fixture.h"
#include "window/video_drop_zone.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace vellomar {
namespace {

using testing::FakeVideoProbe;
using testing::FormFixture;
using Content = VideoDropZone::Content;

class VideoDropZoneTest : public ::testing::Test {
protected:
    // A sparse file of the given size, so a gigabyte costs nothing.
    QUrl file(const QString& name, qint64 size = 1000, std::optional<double> duration = 10.0, bool hasFrame = true) {
        // Placing the file inside the fixture's temporary folder means it is removed along with
        // that folder.
        const QString path = fixture.folder.filePath(name);
        QFile created(path);
        EXPECT_TRUE(created.open(QIODevice::WriteOnly));
        // The zone's size check reads this length, while the probe's answer is scripted
        // separately, so any size can be paired with any duration.
        EXPECT_TRUE(created.resize(size));
        // The probe returns this duration and frame answer only for this path, so two files in one
        // test can behave differently.
        probe->script(path, {duration, hasFrame});
        return QUrl::fromLocalFile(path);
    }

    // Chooses the file and waits until its check has ended.
    void choose(const QUrl& url) {
        // The spy is created before the URL changes, so a check that finishes quickly is still
        // counted.
        QSignalSpy finished(&zone, &VideoDropZone::checkFinished);
        model->setVideoURL(url);
        // If no signal arrives within 5 seconds, the wait returns false and the test stops here.
        ASSERT_TRUE(finished.wait(5000));
    }

    FormFixture fixture;
    std::unique_ptr<UploadViewModel> model = fixture.makeModel();
    std::shared_ptr<FakeVideoProbe> probe = std::make_shared<FakeVideoProbe>();
    // Members are built in declaration order, so the fixture, model and probe already exist when
    // the zone takes the model by reference.
    VideoDropZone zone{*model, {probe}};
};

// One row per limit case: an empty rejection means the file is accepted, and an empty frameTime
// means no thumbnail frame is ever requested.
struct LimitCase {
    const char* name;
    qint64 size;
    std::optional<double> duration;
    bool hasFrame;
    std::optional<QString> rejection;
    QString durationString;
    Content content;
    std::optional<double> frameTime;
};

// Gives gtest the case name, so a failure names the row instead of dumping raw bytes.
void PrintTo(const LimitCase& testCase, std::ostream* out) { *out << testCase.name; }

class VideoLimitTest : public VideoDropZoneTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(VideoLimitTest, ChecksSizeThenDurationThenMakesTheThumbnail) {
    const LimitCase& testCase = GetParam();
    const QUrl url = file(QStringLiteral("clip.mp4"), testCase.size, testCase.duration, testCase.hasFrame);

    choose(url);

    EXPECT_EQ(zone.validationError(), testCase.rejection);
    EXPECT_EQ(zone.showError(), testCase.rejection.has_value());
    // A rejected file is also cleared from the model, not only flagged.
    EXPECT_EQ(model->videoURL(), testCase.rejection ? std::nullopt : std::optional<QUrl>(url));
    EXPECT_EQ(zone.durationString(), testCase.durationString);
    EXPECT_EQ(zone.content(), testCase.content);
    // The frame times the probe was asked for; a file rejected on size or duration never reaches
    // the thumbnail step.
    EXPECT_EQ(probe->frameTimes(), testCase.frameTime ? QList<double>{*testCase.frameTime} : QList<double>{});
}

// Because gib is the limit itself, the first two rows show that exactly maxBytes passes and one
// byte more fails.
const qint64 gib = VideoDropZone::maxBytes;
const QString sizeRejection = QStringLiteral("File exceeds 1 GB — please compress your video.");

// 180.0 s passes but 180.4 s fails even though both display 3:00, so the limit compares raw
// seconds while the text truncates. When both size and duration fail, only the size message
// appears. The frame comes from 1.0 s, or from 0.0 for a 0.5 s clip and for NaN, which passes the
// check. Infinity fails and shows --:--.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoLimitTest,
    ::testing::Values(
        LimitCase{"exactlyOneGiB", gib, 10.0, true, std::nullopt, "0:10", Content::cardWithThumbnail, 1.0},
        LimitCase{"oneByteMore", gib + 1, 10.0, true, sizeRejection, "", Content::validationError, std::nullopt},
        LimitCase{"shownAsOnePointOhFiveGB", 1050000000, 59.9, true, std::nullopt, "0:59", Content::cardWithThumbnail,
                  1.0},
        LimitCase{"exactlyThreeMinutes", 1000, 180.0, true, std::nullopt, "3:00", Content::cardWithThumbnail, 1.0},
        LimitCase{"justOverThreeMinutes", 1000, 180.4, true,
                  QStringLiteral("Video exceeds 3 min limit (3:00) — please trim your video."), "",
                  Content::validationError, std::nullopt},
        LimitCase{"overAnHour", 1000, 3723.0, true,
                  QStringLiteral("Video exceeds 3 min limit (1:02:03) — please trim your video."), "",
                  Content::validationError, std::nullopt},
        LimitCase{"tooLargeAndTooLongGetsTheSizeMessage", gib + 1, 4000.0, true, sizeRejection, "",
                  Content::validationError, std::nullopt},
        LimitCase{"infinitelyLong", 1000, INFINITY, true,
                  QStringLiteral("Video exceeds 3 min limit (--:--) — please trim your video."), "",
                  Content::validationError, std::nullopt},
        LimitCase{"shorterThanASecondUsesTimeZero", 1000, 0.5, true, std::nullopt, "0:00", Content::cardWithThumbnail,
                  0.0},
        LimitCase{"notANumberPasses", 1000, NAN, true, std::nullopt, "0:00", Content::cardWithThumbnail, 0.0},
        LimitCase{"notAVideoStaysInTheCardRow", 1000, std::nullopt, false, std::nullopt, "", Content::cardRow, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoDropZoneTest, ARejectionStaysUntilANewFileIsChosen) {
    choose(file(QStringLiteral("big.mp4"), gib + 1));
    ASSERT_EQ(zone.content(), Content::validationError);
    // A rejected file leaves no bookmark behind in the model.
    EXPECT_FALSE(model->videoBookmark().has_value());

    // Pressing Upload again with no video still shows the rejection, not the prompt.
    zone.setShowError(true);
    // While a rejection is held, the error flag keeps showing it rather than switching to the
    // missing-video prompt.
    EXPECT_EQ(zone.content(), Content::validationError);
    EXPECT_FALSE(zone.isMissingVideoPrompt());

    choose(file(QStringLiteral("good.mp4")));
    EXPECT_EQ(zone.validationError(), std::nullopt);
    EXPECT_EQ(zone.content(), Content::cardWithThumbnail);
    zone.setShowError(false);  // the window clears its flag when a video is chosen
    // Removing the video clears both the card and its thumbnail.
    zone.removeVideo();
    EXPECT_EQ(zone.content(), Content::empty);
    EXPECT_EQ(zone.thumbnail(), std::nullopt);
    zone.setShowError(true);
    // The prompt appears only when there is no video, no held rejection and the error flag is set.
    EXPECT_EQ(zone.content(), Content::missingVideoPrompt);
}

TEST_F(VideoDropZoneTest, AStaleCheckCannotRejectANewerFile) {
    const QUrl longClip = file(QStringLiteral("long.mp4"), 1000, 500.0);
    const QUrl shortClip = file(QStringLiteral("short.mp4"), 1000, 5.0);
    // Holding the long clip's probe forces its check to finish after the short clip's, as a late,
    // stale result.
    probe->hold(longClip.toLocalFile());
    QSignalSpy finished(&zone, &VideoDropZone::checkFinished);

    model->setVideoURL(longClip);
    model->setVideoURL(shortClip);
    // This first signal belongs to the short clip, whose probe is not held.
    ASSERT_TRUE(finished.wait(5000));
    // Releasing the hold lets the stale check finish; the loop waits for that second signal.
    probe->release(longClip.toLocalFile());
    while (finished.count() < 2) {
        ASSERT_TRUE(finished.wait(5000));
    }

    // The late 500 s result neither rejects nor replaces the newer selection.
    EXPECT_EQ(model->videoURL(), shortClip);
    EXPECT_EQ(zone.validationError(), std::nullopt);
    EXPECT_FALSE(zone.showError());
    EXPECT_EQ(zone.durationString(), QStringLiteral("0:05"));
}

TEST_F(VideoDropZoneTest, SomethingOtherThanARegularFileIsNeverProbed) {
    const QString fifo = fixture.folder.filePath(QStringLiteral("pipe.mp4"));
    // A named pipe stands in for a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    choose(QUrl::fromLocalFile(fifo));

    EXPECT_EQ(zone.content(), Content::cardRow);
    EXPECT_EQ(zone.validationError(), std::nullopt);
    EXPECT_EQ(probe->durationCalls(), 0);
    // The size text for such a path is empty rather than a byte count.
    EXPECT_EQ(VideoDropZone::fileSize(QUrl::fromLocalFile(fifo)), QString());
}

TEST_F(VideoDropZoneTest, AppearingAgainChecksTheChosenVideoAgain) {
    choose(file(QStringLiteral("clip.mp4")));
    QSignalSpy finished(&zone, &VideoDropZone::checkFinished);
    zone.appear();
    ASSERT_TRUE(finished.wait(5000));
    // The first call came from choose; appear adds the second by checking the same URL again.
    EXPECT_EQ(probe->durationCalls(), 2);
    EXPECT_EQ(zone.content(), Content::cardWithThumbnail);
}

TEST_F(VideoDropZoneTest, DropsUseTheFirstLocalFileOnlyWhileUnlocked) {
    const QUrl first = file(QStringLiteral("first.mp4"));
    const QUrl second = file(QStringLiteral("second.mp4"));

    // A drop with no items is refused.
    EXPECT_FALSE(zone.drop({}));
    zone.setLocked(true);
    // While locked, the drag highlight is ignored in both the zone and the model.
    zone.setDraggingOver(true);
    EXPECT_FALSE(zone.isDraggingOver());
    EXPECT_FALSE(model->isDraggingOver());
    EXPECT_FALSE(zone.drop({{first}}));
    EXPECT_EQ(model->videoURL(), std::nullopt);

    zone.setLocked(false);
    zone.setDraggingOver(true);
    EXPECT_TRUE(zone.isDraggingOver());
    // Only the first of several dropped files is taken, and duplicates make no difference.
    EXPECT_TRUE(zone.drop({{first}, {second}, {second}}));
    EXPECT_EQ(model->videoURL(), first);

    // A link that is not a local file is accepted and changes nothing.
    EXPECT_TRUE(zone.drop({{QUrl(QStringLiteral("https://example.com/v.mp4"))}}));
    EXPECT_EQ(model->videoURL(), first);
}

TEST_F(VideoDropZoneTest, AFileNotAvailableInPlaceIsChosenAsAPrivateCopy) {
    const QUrl dropped = file(QStringLiteral("holiday.mov"), 3000);
    QFile original(dropped.toLocalFile());
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    // Opening write-only truncates the sparse file, so the copy can be compared with these known
    // bytes.
    original.write("moov-bytes");
    original.close();

    QSignalSpy delivered(&zone, &VideoDropZone::dropFinished);
    // Marking the item as not usable in place sends it through the private copy, which ends with
    // dropFinished.
    ASSERT_TRUE(zone.drop({{dropped, false}}));
    ASSERT_TRUE(delivered.wait(5000));

    ASSERT_TRUE(model->videoURL().has_value());
    const QString copy = model->videoURL()->toLocalFile();
    // The program keeps its copies; the test leaves none behind.
    const PrivateTempCopy::ScopedRemoval removal(copy);
    // The copy gets a generated name that keeps the original's .mov extension.
    EXPECT_TRUE(QFileInfo(copy).fileName().contains(
        QRegularExpression(QStringLiteral("^vellomar-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.mov$"))))
        << copy.toStdString();
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("moov-bytes"));
    EXPECT_EQ(QFileInfo(copy).path(), PrivateTempCopy::folder());

    // A pipe handed over for copying is refused; the selection stays.
    const QString fifo = fixture.folder.filePath(QStringLiteral("pipe.mov"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The drop is still accepted, but the pipe is not copied, so the earlier copy stays selected.
    ASSERT_TRUE(zone.drop({{QUrl::fromLocalFile(fifo), false}}));
    ASSERT_TRUE(delivered.wait(5000));
    EXPECT_EQ(model->videoURL()->toLocalFile(), copy);
}

TEST_F(VideoDropZoneTest, ClicksAndButtonsPickOnlyWhenAllowed) {
    int picks = 0;
    // The counter records each time the zone asks for a file to be picked.
    zone.setOnPickFile([&] { ++picks; });

    zone.click();
    zone.browse();
    EXPECT_EQ(picks, 2);

    zone.setLocked(true);
    zone.click();
    zone.browse();
    EXPECT_EQ(picks, 2);

    zone.setLocked(false);
    choose(file(QStringLiteral("clip.mp4")));
    zone.click();  // a chosen video: the click does nothing
    EXPECT_EQ(picks, 2);
    zone.browse();
    // Browse still picks with a video chosen, unlike click.
    EXPECT_EQ(picks, 3);

    zone.setLocked(true);
    zone.removeVideo();
    // While locked, removing the video has no effect.
    EXPECT_TRUE(model->videoURL().has_value());
    zone.setLocked(false);
    zone.removeVideo();
    EXPECT_FALSE(model->videoURL().has_value());
}

TEST_F(VideoDropZoneTest, TheDefaultPickActionIsTheVideoPicker) {
    const QUrl picked = file(QStringLiteral("picked.mp4"));
    // The fixture's scripted picker answers the next pick with this file.
    fixture.picker.answers = {{true, picked}};
    QSignalSpy finished(&zone, &VideoDropZone::checkFinished);
    // With no pick action set, a click falls back to the fixture's file picker and then runs the
    // usual check.
    zone.click();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(model->videoURL(), picked);
}

// Units step by 1000, not 1024: 1073741824 reads as 1.07 GB and 999999 rounds to 1 MB. Zero and a
// single byte have their own wording.
TEST(VideoDropZoneTextTest, ByteCountsReadLikeTheDesktopsFileSizes) {
    const QList<std::pair<qint64, const char*>> cases = {
        {0, "Zero KB"},          {1, "1 byte"},
        {999, "999 bytes"},      {1500, "2 KB"},
        {999999, "1 MB"},        {12000000, "12 MB"},
        {12300000, "12.3 MB"},   {1050000000, "1.05 GB"},
        {1073741824, "1.07 GB"}, {2500000000000, "2.5 TB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(VideoDropZone::byteCountText(bytes), QString::fromUtf8(text)) << bytes;
    }
}

// Fractions are dropped (59.9 gives 0:59), an hour field appears from 3600 s, negatives and NaN
// read as 0:00, and infinite or huge values read as --:--.
TEST(VideoDropZoneTextTest, DurationsAreWholeSecondsTruncated) {
    const QList<std::pair<double, const char*>> cases = {
        {0, "0:00"},        {59.9, "0:59"},      {180.4, "3:00"},     {600, "10:00"},
        {3599.99, "59:59"}, {3723, "1:02:03"},   {36000, "10:00:00"}, {-5, "0:00"},
        {NAN, "0:00"},      {INFINITY, "--:--"}, {1e300, "--:--"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(VideoDropZone::videoDuration(seconds), QString::fromUtf8(text)) << seconds;
    }
}

TEST(VideoDropZoneTextTest, FixedLinesReadExactly) {
    EXPECT_EQ(VideoDropZone::dropLabel(), QString::fromUtf8("Drop video here"));
    EXPECT_EQ(VideoDropZone::browseLabel(), QString::fromUtf8("or Browse Files\xe2\x80\xa6"));
    EXPECT_EQ(VideoDropZone::limitsHint(), QString::fromUtf8("MP4 recommended \xc2\xb7 Max 1 GB \xc2\xb7 3 min"));
    EXPECT_EQ(VideoDropZone::missingVideoLabel(), QString::fromUtf8("VELLOOMAR needs more juice!"));
    EXPECT_EQ(VideoDropZone::missingVideoAction(), QString::fromUtf8("Click here to add video."));
    // The rejection message uses the same duration format, so 181 s reads as 3:01.
    EXPECT_EQ(VideoDropZone::durationRejection(181),
              QString::fromUtf8("Video exceeds 3 min limit (3:01) \xe2\x80\x94 please trim your video."));
}

}  // namespace
}  // namespace vellomar
