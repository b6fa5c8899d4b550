#include "platform/private_temp_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <system_error>

using namespace vellomar;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777;
}

}  // namespace

TEST(PrivateTempCopy, CopiesIntoAPrivateFolderUnderAFreshNameAndRemoves) {
    QTemporaryDir source;
    const QString original = source.filePath(QStringLiteral("clip.Final.MOV"));
    QByteArray bytes(300'000, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const QString first = PrivateTempCopy::copy(original, QStringLiteral("vellomar-upload-"));
    const QString second = PrivateTempCopy::copy(original, QStringLiteral("vellomar-upload-"));
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).absolutePath(), PrivateTempCopy::folder());
    EXPECT_TRUE(PrivateTempCopy::folder().startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_EQ(modeOf(PrivateTempCopy::folder()), 0700u);
    EXPECT_EQ(modeOf(first), 0600u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vellomar-upload-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.MOV$"))
                    .match(QFileInfo(first).fileName())
                    .hasMatch())
        << first.toStdString();
    QFile copy(first);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    PrivateTempCopy::remove(first);
    PrivateTempCopy::remove(second);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));

    // Only its own copies: a file elsewhere is never removed.
    PrivateTempCopy::remove(original);
    EXPECT_TRUE(QFileInfo::exists(original));
}

TEST(PrivateTempCopy, FailsWithoutLeavingAnythingBehind) {
    QTemporaryDir source;
    const auto countCopies = [] { return QDir(PrivateTempCopy::folder()).entryList(QDir::Files).size(); };
    const qsizetype before = countCopies();

    EXPECT_THROW(PrivateTempCopy::copy(source.filePath(QStringLiteral("missing.mp4")), QStringLiteral("x-")),
                 std::system_error);
    EXPECT_THROW(PrivateTempCopy::copy(source.path(), QStringLiteral("x-")), std::system_error);

    QFile file(source.filePath(QStringLiteral("a.mp4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(PrivateTempCopy::copy(file.fileName(), QStringLiteral("x-"), stop.get_token()), std::system_error);
    EXPECT_EQ(countCopies(), before);
}
