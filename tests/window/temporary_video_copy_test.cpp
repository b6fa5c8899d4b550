/*
 * Tests TemporaryVideoCopy, which copies a chosen video into one private folder under a given
 * parent. It refuses anything that is not a regular file and keeps the source's extension only
 * when it is short and plain.
 */
#include "window/temporary_video_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vellomar {
namespace {

// Uses lstat so a symbolic link is not followed. The mask drops the file-type bits and leaves the
// permission, setuid, setgid and sticky bits.
mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 07777;
}

TEST(TemporaryVideoCopyTest, CopiesIntoOnePrivateFolderWithPrivateFiles) {
    QTemporaryDir parent;
    const QString source = parent.filePath(QStringLiteral("clip.MP4"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray content(3 * 1024 * 1024 + 7, 'v');  // more than one chunk
    file.write(content);
    file.close();
    TemporaryVideoCopy copies(parent.path());

    const auto first = copies.copy(source);
    const auto second = copies.copy(source);

    ASSERT_TRUE(first && second);
    // Two copies of one source get distinct names but share one folder, made directly under the
    // parent.
    EXPECT_NE(*first, *second);
    const QString folder = QFileInfo(*first).path();
    EXPECT_EQ(QFileInfo(*second).path(), folder);
    EXPECT_EQ(QFileInfo(folder).path(), parent.path());
    // The folder is owner-only (0700) and each copy is owner read/write (0600).
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(*first), 0600u);
    EXPECT_TRUE(QFileInfo(*first).fileName().startsWith(QStringLiteral("vellomar-")));
    EXPECT_TRUE(first->endsWith(QStringLiteral(".MP4")));
    QFile copied(*first);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), content);
}

TEST(TemporaryVideoCopyTest, RefusesWhatIsNotARegularFile) {
    QTemporaryDir parent;
    TemporaryVideoCopy copies(parent.path());
    const QString fifo = parent.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // A FIFO, a directory and a missing path all yield nullopt instead of a copy.
    EXPECT_EQ(copies.copy(fifo), std::nullopt);
    EXPECT_EQ(copies.copy(parent.path()), std::nullopt);
    EXPECT_EQ(copies.copy(parent.filePath(QStringLiteral("missing.mp4"))), std::nullopt);
}

TEST(TemporaryVideoCopyTest, KeepsOnlyShortPlainExtensions) {
    const QList<std::pair<const char*, const char*>> cases = {
        {"clip.mp4", "mp4"},       {"My.Clip.MOV", "MOV"},       {"noextension", ""}, {"trailing.", ""},
        {".hidden", ""},           {"a.abcdefghij", "abcdefghij"}, {"a.abcdefghijk", ""}, {"a.m p4", ""},
        {"a.mp4;rm", ""},          {"a.vidé", ""},                {"dir.x/name", ""},
    };
    // The last dot wins ("My.Clip.MOV" keeps "MOV") and case is kept. Ten characters pass and
    // eleven fail. A space, punctuation or a non-ASCII letter rejects the extension, a leading dot
    // gives none, and a dot in a folder name does not count.
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(TemporaryVideoCopy::keptExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
    }
}

}  // namespace
}  // namespace vellomar
