#include "platform/private_temp_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

using namespace vellomar;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 0777;
}

QStringList copiesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(PrivateTempCopy, CopiesIntoAPrivateFolderUnderAFreshName) {
    QTemporaryDir dir;
    const QByteArray content = "some video bytes";
    const QString source = writeFile(dir, QStringLiteral("clip.final.mp4"), content);

    const QString copy = PrivateTempCopy::copy(source, QStringLiteral("vellomar-li-"));

    const QString folder = PrivateTempCopy::folder();
    EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), folder);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vellomar-li-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.mp4$"))
                    .match(QFileInfo(copy).fileName())
                    .hasMatch())
        << copy.toStdString();
    EXPECT_EQ(modeOf(copy), 0600u);
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), content);

    PrivateTempCopy::remove(copy);
    EXPECT_FALSE(QFileInfo::exists(copy));
    PrivateTempCopy::remove(copy);  // a second removal is no failure
}

TEST(PrivateTempCopy, CopiesOfOneFileAreDistinctPrivateFilesInOneFolder) {
    QTemporaryDir dir;
    const QByteArray content(3 * 1024 * 1024 + 7, 'v');  // more than one chunk of any copy loop
    const QString source = writeFile(dir, QStringLiteral("clip.MP4"), content);

    const QString first = PrivateTempCopy::copy(source, QStringLiteral("vellomar-"));
    const QString second = PrivateTempCopy::copy(source, QStringLiteral("vellomar-"));
    const PrivateTempCopy::ScopedRemoval removeFirst(first);
    const PrivateTempCopy::ScopedRemoval removeSecond(second);

    EXPECT_NE(first, second);
    const QString folder = QFileInfo(first).path();
    EXPECT_EQ(QFileInfo(second).path(), folder);
    EXPECT_EQ(QFileInfo(folder).path(), QDir::tempPath());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(first), 0600u);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("vellomar-")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".MP4")));
    QFile copied(first);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), content);
}

TEST(PrivateTempCopy, KeepsOnlyShortPlainExtensions) {
    const QList<std::pair<const char*, const char*>> cases = {
        {"clip.mp4", "mp4"},   {"My.Clip.MOV", "MOV"}, {"noextension", ""},
        {"trailing.", ""},     {".hidden", ""},        {"a.abcdefghij", "abcdefghij"},
        {"a.abcdefghijk", ""}, {"a.m p4", ""},         {"a.mp4;rm", ""},
        {"a.vidé", ""},        {"dir.x/name", ""},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(PrivateTempCopy::keptExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
    }
}

TEST(PrivateTempCopy, ExtensionRules) {
    QTemporaryDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"noextension", "."},
        {".hidden", "."},
        {"cover.JPG", ".JPG"},
    };
    for (const auto& [name, ending] : cases) {
        const QString copy =
            PrivateTempCopy::copy(writeFile(dir, QString::fromLatin1(name), "x"), QStringLiteral("vellomar-upload-"));
        EXPECT_TRUE(copy.endsWith(QString::fromLatin1(ending))) << name << " -> " << copy.toStdString();
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("vellomar-upload-")));
        PrivateTempCopy::remove(copy);
    }
}

TEST(PrivateTempCopy, SizeLimitIsCheckedOnTheSourceAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString exact = writeFile(dir, QStringLiteral("exact.mov"), QByteArray(10, 'a'));
    const QString over = writeFile(dir, QStringLiteral("over.mov"), QByteArray(11, 'a'));
    const QString folder = PrivateTempCopy::folder();
    const QStringList before = copiesIn(folder);

    const QString copy = PrivateTempCopy::copy(exact, QStringLiteral("vellomar-li-"), 10);
    EXPECT_EQ(QFileInfo(copy).size(), 10);
    PrivateTempCopy::remove(copy);

    try {
        PrivateTempCopy::copy(over, QStringLiteral("vellomar-li-"), 10);
        FAIL() << "an oversized source was copied";
    } catch (const PrivateTempCopy::TooLarge& error) {
        EXPECT_EQ(error.size(), 11);
        EXPECT_EQ(error.limit(), 10);
    }
    EXPECT_EQ(copiesIn(folder), before);
}

TEST(PrivateTempCopy, RefusesWhatIsNotARegularFile) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sources[] = {dir.filePath(QStringLiteral("missing.mp4")), dir.path(), fifo};
    const QStringList before = copiesIn(PrivateTempCopy::folder());
    for (const QString& source : sources) {
        EXPECT_THROW(PrivateTempCopy::copy(source, QStringLiteral("vellomar-li-")), PrivateTempCopy::Failed)
            << source.toStdString();
    }
    EXPECT_EQ(copiesIn(PrivateTempCopy::folder()), before);
}
