/*
 * Checks that a bookmark made from the absolute path of an existing file resolves back to that
 * path, and that it is marked stale once the file is gone. Creation refuses a missing file or a
 * relative path. Bytes of any other form resolve to nothing.
 */
#include "platform/file_bookmark.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

TEST(FileBookmark, ResolvesToThePathAndTurnsStaleWhenTheFileGoes) {
    QTemporaryDir dir;
    // The space and the non-ASCII character in the name must survive the round trip unchanged.
    const QString path = dir.filePath(QStringLiteral("clip ✓.mp4"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::optional<QByteArray> bookmark = FileBookmark::create(path);
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(FileBookmark::resolve(*bookmark), (FileBookmark::Resolved{path, false}));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(FileBookmark::resolve(*bookmark), (FileBookmark::Resolved{path, true}));
    EXPECT_EQ(FileBookmark::create(path), std::nullopt);
    EXPECT_EQ(FileBookmark::create(QStringLiteral("relative/clip.mp4")), std::nullopt);
}

TEST(FileBookmark, BytesOfAnotherFormDoNotResolve) {
    // A real bookmark with the byte at index 3 set to 2. Each sample must give nullopt, and the
    // hex dump identifies the sample that failed.
    QByteArray otherVersion = FileBookmark::create(QStringLiteral("/")).value();
    otherVersion[3] = 2;
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("/etc/passwd"), otherVersion, QByteArray("VBM\x01relative")}) {
        EXPECT_EQ(FileBookmark::resolve(bytes), std::nullopt) << bytes.toHex().constData();
    }
}
