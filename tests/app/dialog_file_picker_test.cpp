/*
 * Checks that DialogFilePicker::nameFilter turns a list of MIME types into one filter string for a
 * file dialog: videos and images each get a labelled group of glob patterns, and a type it cannot
 * match falls back to all files.
 */
#include "app/dialog_file_picker.h"

#include <gtest/gtest.h>

using namespace vellomar;

TEST(DialogFilePicker, OneFilterOverEveryPatternOfTheAcceptedTypes) {
    const QString videos = DialogFilePicker::nameFilter(
        {QStringLiteral("video/*"), QStringLiteral("video/mp4"), QStringLiteral("video/quicktime")});
    EXPECT_TRUE(videos.startsWith(QStringLiteral("Videos (")));
    for (const char* pattern : {"*.mp4", "*.mov", "*.mkv", "*.webm"}) {
        EXPECT_TRUE(videos.contains(QString::fromLatin1(pattern))) << pattern;
    }
    EXPECT_EQ(videos.count(QStringLiteral("*.mp4 ")) + (videos.endsWith(QStringLiteral("*.mp4)")) ? 1 : 0), 1)
        << "each pattern once";

    const QString images = DialogFilePicker::nameFilter(
        {QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/*")});
    EXPECT_TRUE(images.startsWith(QStringLiteral("Images (")));
    EXPECT_TRUE(images.contains(QStringLiteral("*.jpg")));
    EXPECT_TRUE(images.contains(QStringLiteral("*.png")));
    EXPECT_FALSE(images.contains(QStringLiteral("*.mp4")));

    EXPECT_EQ(DialogFilePicker::nameFilter({QStringLiteral("no/such-type")}), QStringLiteral("All files (*)"));
}
