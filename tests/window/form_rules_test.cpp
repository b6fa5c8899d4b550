/*
 * Tests FormRules, the pure functions that decide which form items a platform selection shows, the
 * per-platform badge and counter labels, the caption limit and cutting text to a limit. Lengths
 * are counted in user-perceived characters. Each sample string below is one such character but
 * several code units, so the cases that use them fail if counting falls back to QString::size().
 */
#include "window/form_rules.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

QString repeated(const QString& unit, int times) { return unit.repeated(times); }

// One user-perceived character each: a letter with two combining marks, a
// family emoji joined by zero-width joiners, a flag, a skin-toned thumb.
const QString combining = QStringLiteral("e\u0301\u0323");
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
const QString flag = QStringLiteral("\U0001F1ED\U0001F1F7");
const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");

// Each expected list is in allItems() order, because the loop filters that list instead of
// building its own.
TEST(FormRulesTest, ItemsFollowTheSelection) {
    using I = FormItem;
    const struct {
        QList<Platform> selected;
        QList<FormItem> shown;
    } cases[] = {
        {{ig, li}, {I::captionAndCover, I::instagramBox, I::linkedinBox}},
        {{yt}, {I::title, I::descriptionAndTags, I::youtubeBox}},
        {{fb}, {I::title, I::captionAndCover, I::facebookBox}},
        {{fb, ig, li, yt, tt}, FormRules::allItems()},
        {{tt}, {}},
    };
    for (const auto& c : cases) {
        QList<FormItem> shown;
        for (const FormItem item : FormRules::allItems()) {
            if (FormRules::isShown(item, c.selected)) shown.append(item);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(FormRulesTest, BadgesKeepTheirFixedOrder) {
    // Input order is ignored: a selection given as YouTube then Facebook still yields FB before
    // YT.
    EXPECT_EQ(FormRules::titleBadges({yt, fb}), (QStringList{QStringLiteral("FB"), QStringLiteral("YT")}));
    // YouTube gets no caption badge, so four selected platforms give three badges.
    EXPECT_EQ(FormRules::captionBadges({li, ig, fb, yt}),
              (QStringList{QStringLiteral("FB"), QStringLiteral("IG"), QStringLiteral("in")}));
    EXPECT_EQ(FormRules::captionBadges({li}), QStringList{QStringLiteral("in")});
}

// Warnings start at a threshold below each limit. 228 of 255 is quiet and 229 warns; 89 of 100 is
// quiet and 90 warns; 1979 of 2200 is quiet and 1980 warns; 4499 of 5000 is quiet and 4500 warns;
// 2700 of 3000 and 450 of 500 warn.
TEST(FormRulesTest, CountersCountWhatTheUserSeesAndWarnFromTheirThreshold) {
    const auto c = [](const char* text, bool warning) { return FormCounter{QString::fromUtf8(text), warning}; };
    // There is one counter per limit group, in a fixed order, and Facebook shares the IG/FB
    // counter. An exceeded limit still shows the real count, as in 150/100. Tags are counted after
    // cleaning: the 8-character raw text a,  b ,c counts 5, matching three tags joined by single
    // commas.
    const struct {
        const char* name;
        QList<FormCounter> got, expected;
    } cases[] = {
        {"title 228 for Facebook",
         FormRules::titleCounters({fb}, repeated(QStringLiteral("a"), 228)),
         {c("FB 228/255", false)}},
        {"title 229 for Facebook",
         FormRules::titleCounters({fb}, repeated(QStringLiteral("a"), 229)),
         {c("FB 229/255", true)}},
        {"title 89 for both",
         FormRules::titleCounters({yt, fb}, repeated(combining, 89)),
         {c("FB 89/255", false), c("YT 89/100", false)}},
        {"title 90 emoji", FormRules::titleCounters({yt}, repeated(family, 90)), {c("YT 90/100", true)}},
        {"title 150, YouTube only",
         FormRules::titleCounters({yt}, repeated(QStringLiteral("a"), 150)),
         {c("YT 150/100", true)}},
        {"caption, Instagram and LinkedIn",
         FormRules::captionCounters({ig, li}, repeated(flag, 1979)),
         {c("IG/FB 1979/2200", false), c("in 1979/3000", false)}},
        {"caption at the Instagram threshold",
         FormRules::captionCounters({fb, li}, repeated(QStringLiteral("x"), 1980)),
         {c("IG/FB 1980/2200", true), c("in 1980/3000", false)}},
        {"caption, LinkedIn only", FormRules::captionCounters({li}, repeated(thumb, 2700)), {c("in 2700/3000", true)}},
        {"caption 2800 once Instagram joins",
         FormRules::captionCounters({ig, li}, repeated(QStringLiteral("x"), 2800)),
         {c("IG/FB 2800/2200", true), c("in 2800/3000", true)}},
        {"description 4499",
         {FormRules::descriptionCounter(repeated(QStringLiteral("d"), 4499))},
         {c("YT 4499/5000", false)}},
        {"description 4500", {FormRules::descriptionCounter(repeated(combining, 4500))}, {c("YT 4500/5000", true)}},
        {"tags cleaned: a, b, c", {FormRules::tagsCounter(QStringLiteral("a,  b ,c"))}, {c("5/500", false)}},
        {"tags 450", {FormRules::tagsCounter(repeated(QStringLiteral("t"), 450))}, {c("450/500", true)}},
        {"tags emoji", {FormRules::tagsCounter(family + QStringLiteral(" , ") + flag)}, {c("3/500", false)}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.got, test.expected) << test.name;
    }
}

// Any selection with Instagram or Facebook takes 2200. Otherwise the limit is 3000, even when
// YouTube, which has no caption, is the only one.
TEST(FormRulesTest, CaptionLimitFollowsInstagramAndFacebook) {
    EXPECT_EQ(FormRules::captionLimit({li}), 3000);
    EXPECT_EQ(FormRules::captionLimit({li, ig}), 2200);
    EXPECT_EQ(FormRules::captionLimit({fb}), 2200);
    EXPECT_EQ(FormRules::captionLimit({yt}), 3000);
}

// cut returns nullopt when the text already fits. Otherwise it returns the first limit user
// characters, never splitting a combining sequence or a joined emoji, so 100 family emoji fit a
// limit of 100.
TEST(FormRulesTest, CutKeepsWholeCharacters) {
    const struct {
        const char* name;
        QString text;
        int limit;
        std::optional<QString> expected;
    } cases[] = {
        {"fits", repeated(QStringLiteral("a"), 255), 255, std::nullopt},
        {"ascii one over", repeated(QStringLiteral("a"), 256), 255, repeated(QStringLiteral("a"), 255)},
        {"combining marks", repeated(combining, 4), 3, repeated(combining, 3)},
        {"emoji sequences", flag + family + thumb, 2, flag + family},
        {"emoji within the limit though long in code units", repeated(family, 100), 100, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormRules::cut(c.text, c.limit), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vellomar
