/*
 * Tests a probe that reads a clip's length and decodes one frame into RGBA bytes. The clips are
 * made with the ffmpeg command-line tool inside a temporary folder that belongs to each test. The
 * fixture builds every clip from two solid colour sources stacked side by side, and it can
 * stream-copy the clip to add stream metadata. It checks pixels by thresholding each channel, so
 * compression noise does not change the result. The tests cover duration, the scaled frame size,
 * the upright turn of a rotated clip, and the empty result for non-media or missing files.
 */
#include "platform/ffmpeg_video_probe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

// Makes a tiny clip with the ffmpeg tool: the left half red, the right half blue.
class FfmpegVideoProbeTest : public ::testing::Test {
protected:
    // Succeeds only if the tool finishes within 60 seconds, exits normally and returns code 0. A
    // tool that cannot be started also gives false, because waitForFinished then fails.
    static bool runFfmpeg(const QStringList& arguments) {
        QProcess process;
        // "-v error" silences progress output, "-nostdin" keeps the tool from waiting on input,
        // and "-y" overwrites an existing output file.
        process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-nostdin", "-y"} + arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString clip(const QString& name, int halfWidth, int height, const QStringList& extra = {}) {
        // Each source is halfWidth by height, lasts 2 seconds and runs at 10 frames a second.
        // hstack then doubles the width: for 400 and 200 the clip is 800 by 200 with 20 frames.
        const QString size = QStringLiteral("s=%1x%2:d=2:r=10").arg(halfWidth).arg(height);
        const QString plain = folder.filePath(QStringLiteral("plain-") + name);
        // EXPECT rather than ASSERT, because the helper returns a value. A failed run is recorded
        // and the test goes on.
        EXPECT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "color=red:" + size, "-f", "lavfi", "-i", "color=blue:" + size,
                               "-filter_complex", "hstack", "-c:v", "mpeg4", "-q:v", "2", plain}));
        if (extra.isEmpty()) {
            return plain;
        }
        // The display rotation survives only a stream copy in this ffmpeg version.
        const QString target = folder.filePath(name);
        // The extra arguments sit between the input options and the target, so they apply to the
        // output stream.
        EXPECT_TRUE(runFfmpeg(QStringList{"-i", plain, "-c", "copy"} + extra + QStringList{target}));
        return target;
    }

    // Assumes tightly packed rows of 4 bytes a pixel. Each of R, G and B becomes full or zero at
    // 128, so red gives 0xff0000 and blue gives 0x0000ff. For x=10, y=75 in a 600-wide frame, the
    // offset is (75*600+10)*4 = 180040.
    static uint32_t pixel(const VideoFrame& frame, int x, int y) {
        const auto* bytes = reinterpret_cast<const uchar*>(frame.rgba.constData()) + (y * frame.width + x) * 4;
        return (bytes[0] > 128 ? 0xff0000u : 0u) | (bytes[1] > 128 ? 0x00ff00u : 0u) | (bytes[2] > 128 ? 0xffu : 0u);
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir folder;
    FfmpegVideoProbe probe;
};

TEST_F(FfmpegVideoProbeTest, ReadsDurationAndAnUprightScaledFrame) {
    const QString plain = clip(QStringLiteral("clip.mp4"), 400, 200);
    const auto seconds = probe.duration(plain);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_NEAR(*seconds, 2.0, 0.15);

    // 800 by 200 fits 600 by 300 at three quarters.
    const auto frame = probe.frame(plain, 1.0, 600, 300);
    ASSERT_TRUE(frame.has_value());
    // The scale is min(600/800, 300/200) = 0.75, so the frame is 600 by 150 and the aspect ratio
    // is kept.
    EXPECT_EQ(frame->width, 600);
    EXPECT_EQ(frame->height, 150);
    EXPECT_EQ(frame->rgba.size(), 600 * 150 * 4);
    // The two columns lie well inside the red left half and the blue right half.
    EXPECT_EQ(pixel(*frame, 10, 75), 0xff0000u);
    EXPECT_EQ(pixel(*frame, 590, 75), 0x0000ffu);

    // Turned a quarter counter-clockwise for display: the red left half ends at the bottom.
    const QString turned = clip(QStringLiteral("turned.mp4"), 32, 32, {"-metadata:s:v:0", "rotate=90"});
    const auto upright = probe.frame(turned, 0.0, 600, 300);
    ASSERT_TRUE(upright.has_value());
    // The 64 by 32 clip, once turned upright, is 32 by 64. It already fits 600 by 300, so it is
    // not scaled.
    EXPECT_EQ(upright->width, 32);
    EXPECT_EQ(upright->height, 64);
    // Rows 4 and 60 lie near the top and the bottom of the turned frame.
    EXPECT_EQ(pixel(*upright, 16, 4), 0x0000ffu);
    EXPECT_EQ(pixel(*upright, 16, 60), 0xff0000u);
}

// Both a text file with a video extension and a path that does not exist must give nullopt, not an
// exception.
TEST_F(FfmpegVideoProbeTest, FilesThatAreNotMediaGiveNothing) {
    const QString text = folder.filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all\n");
    file.close();

    EXPECT_EQ(probe.duration(text), std::nullopt);
    EXPECT_EQ(probe.frame(text, 0, 600, 300), std::nullopt);
    EXPECT_EQ(probe.duration(folder.filePath(QStringLiteral("missing.mp4"))), std::nullopt);
}

}  // namespace
}  // namespace vellomar
