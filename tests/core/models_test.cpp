/*
 * Checks the enum helpers for Platform and PrivacyLevel, equality of UploadProgress values and the
 * change-only notification of assignIfChanged. Raw values must round-trip exactly and
 * case-sensitively. allPlatforms must list five platforms in declaration order, of which
 * servedPlatforms lists the four that have a service.
 */
#include "core/models/platform.h"
#include "core/models/privacy_level.h"
#include "core/models/upload_progress.h"
#include "core/observable.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace vellomar;

// Parsing is exact: a different case and empty text both give nullopt, while every listed platform
// round-trips through rawValue.
TEST(Platform, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(platformFromRawValue(QStringLiteral("youtube")), Platform::youtube);
    EXPECT_EQ(platformFromRawValue(QStringLiteral("YouTube")), std::nullopt);
    EXPECT_EQ(platformFromRawValue(QString()), std::nullopt);
    for (const Platform platform : allPlatforms()) {
        EXPECT_EQ(platformFromRawValue(rawValue(platform)), platform);
    }
    EXPECT_EQ(displayName(Platform::linkedin), QStringLiteral("LinkedIn"));
    EXPECT_EQ(displayName(Platform::tiktok), QStringLiteral("TikTok"));
}

// The PrivacyLevel cases are named isPublic and isPrivate, but their raw values are the plain
// words, and parsing rejects the capitalised form.
TEST(Platform, AllCasesKeepDeclarationOrder) {
    const QList<Platform> expected = {Platform::facebook, Platform::instagram, Platform::linkedin, Platform::youtube,
                                      Platform::tiktok};
    EXPECT_EQ(allPlatforms(), expected);
    const QList<PrivacyLevel> levels = {PrivacyLevel::isPublic, PrivacyLevel::unlisted, PrivacyLevel::isPrivate};
    EXPECT_EQ(allPrivacyLevels(), levels);
    EXPECT_EQ(rawValue(PrivacyLevel::isPrivate), QStringLiteral("private"));
    EXPECT_EQ(privacyLevelFromRawValue(QStringLiteral("Public")), std::nullopt);
}

// Short codes must be distinct, which holds when the set of codes is as large as the platform
// list; every platform also needs a non-empty symbol name.
TEST(Platform, EachPlatformHasItsOwnShortCodeAndOnlyTikTokLacksAService) {
    QSet<QString> codes;
    for (const Platform platform : allPlatforms()) {
        codes.insert(shortCode(platform));
        EXPECT_FALSE(symbolName(platform).isEmpty()) << rawValue(platform).toStdString();
    }
    EXPECT_EQ(codes.size(), allPlatforms().size());
    EXPECT_EQ(shortCode(Platform::linkedin), QStringLiteral("in"));
    EXPECT_EQ(servedPlatforms(),
              (QList<Platform>{Platform::facebook, Platform::instagram, Platform::linkedin, Platform::youtube}));
}

// Each pair is compared both ways to check symmetry. A failure with no reason differs from one
// with an empty reason, a done with no link differs from one with a link, and different cases
// never compare equal.
TEST(UploadProgress, EqualityComparesCaseAndPayload) {
    const QUrl link(QStringLiteral("https://example.com/p/1"));
    struct Case {
        UploadProgress a, b;
        bool equal;
    };
    const Case cases[] = {
        {UploadProgress::uploading(5, "x"), UploadProgress::uploading(5, "x"), true},
        {UploadProgress::uploading(5, "x"), UploadProgress::uploading(6, "x"), false},
        {UploadProgress::uploading(5, "x"), UploadProgress::uploading(5, "y"), false},
        {UploadProgress::done(std::nullopt), UploadProgress::done(std::nullopt), true},
        {UploadProgress::done(std::nullopt), UploadProgress::done(link), false},
        {UploadProgress::done(link), UploadProgress::done(link), true},
        {UploadProgress::failed("m", std::nullopt), UploadProgress::failed("m", QString()), false},
        {UploadProgress::failed("m", QString("r")), UploadProgress::failed("m", QString("r")), true},
        {UploadProgress::idle(), UploadProgress::cancelled(), false},
        {UploadProgress::idle(), UploadProgress::idle(), true},
        {UploadProgress::cancelled(), UploadProgress::cancelled(), true},
        {UploadProgress::failed("m", std::nullopt), UploadProgress::done(std::nullopt), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

// Assigning an equal value neither notifies nor counts as a change, a different percentage
// notifies once, and the stored value ends as the last assigned one.
TEST(AssignIfChanged, NotifiesOnlyOnARealChange) {
    UploadProgress stored;
    int notifications = 0;
    auto notify = [&] { ++notifications; };
    assignIfChanged(stored, UploadProgress::uploading(10, "a"), notify);
    assignIfChanged(stored, UploadProgress::uploading(10, "a"), notify);
    EXPECT_EQ(notifications, 1);
    assignIfChanged(stored, UploadProgress::uploading(11, "a"), notify);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(stored, UploadProgress::uploading(11, "a"));
}
