#include "platform/preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

TEST(Preferences, ValuesSurviveTheFileWithTheirTypes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        Preferences preferences(path);
        preferences.setBool(QStringLiteral("flag"), false);
        preferences.setStringList(QStringLiteral("empty"), {});
        preferences.setStringList(QStringLiteral("one"), {QStringLiteral("a")});
        preferences.setStringList(QStringLiteral("two"), {QStringLiteral("a"), QStringLiteral("b,c")});
        preferences.setString(QStringLiteral("text"), QStringLiteral("hello"));
        preferences.setData(QStringLiteral("bytes"), QByteArray("\x00\xff", 2));
        preferences.setDate(QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(1700000000));
        preferences.setDouble(QStringLiteral("number"), 2.5);
        preferences.sync();
    }
    Preferences reopened(path);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("flag")), false);
    EXPECT_EQ(reopened.stringListValue(QStringLiteral("empty")), QStringList());
    EXPECT_EQ(reopened.stringListValue(QStringLiteral("one")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(reopened.stringListValue(QStringLiteral("two")), (QStringList{QStringLiteral("a"), QStringLiteral("b,c")}));
    EXPECT_EQ(reopened.stringValue(QStringLiteral("text")), QStringLiteral("hello"));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("bytes")), QByteArray("\x00\xff", 2));
    EXPECT_EQ(reopened.dateValue(QStringLiteral("when")), QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("number")), 2.5);
}

TEST(Preferences, WrongTypeReadsAsAbsent) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    preferences.setString(QStringLiteral("text"), QStringLiteral("hello"));
    preferences.setStringList(QStringLiteral("list"), {QStringLiteral("x")});
    EXPECT_EQ(preferences.boolValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(preferences.stringListValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(preferences.dataValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(preferences.dateValue(QStringLiteral("missing")), std::nullopt);
}

TEST(Preferences, EveryWriteIsAnnounced) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    QSignalSpy spy(&preferences, &Preferences::valueChanged);
    preferences.setBool(QStringLiteral("a"), true);
    preferences.remove(QStringLiteral("a"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("a"));
}
