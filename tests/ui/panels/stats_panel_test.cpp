/*
 * Tests the statistics side of the app. StatisticsCards turns an UploadAnalyticsStore's figures
 * and events into titled cards of rows, all on a frozen clock in a fixed time zone. StatsPanel
 * shows those cards or an empty state, follows the store as new events are recorded, and resets it
 * after a confirmation. The tests also cover the store's file notices, counting figures, and the
 * geometry helpers for leader-line dots and percent bars. Store files live in the fixture's folder
 * as upload_analytics.sqlite, which some tests edit directly to force failures.
 */
#include "panel_test_support.h"
#include "stores/store_test_support.h"
#include "ui/look/motion.h"
#include "ui/panels/counting_label.h"
#include "ui/panels/leader_line.h"
#include "ui/panels/statistic_card_view.h"
#include "ui/panels/stats_panel.h"
#include "ui_fixture.h"
#include "window/statistics_cards.h"

#include <QPushButton>

namespace vellomar::testing {
namespace {

using Kind = StatisticRow::Kind;

// Thursday 14 May 2026, 12:00 UTC, in Berlin (UTC+2), weeks from Monday.
StatisticsCalendar fixedCalendar() {
    // The clock lambda always returns the same instant, so "this week" and "this month" are
    // measured from a fixed Thursday, with weeks starting on Monday.
    return {[] { return utc(QStringLiteral("2026-05-14T12:00:00")); }, QTimeZone("Europe/Berlin"), Qt::Monday};
}

UploadEvent youtubeUpload(const QString& at, qint64 titleLength, qint64 tags, const QString& privacy) {
    UploadEvent e = event({"youtube"}, utc(at));
    e.titleLength = titleLength;
    e.tagCount = tags;
    e.tagsMode = tags ? QStringLiteral("custom_only") : QStringLiteral("none");
    e.youtubePrivacy = privacy;
    // A title of 41 or fewer counts as having no description, while 42 or more counts as having
    // one. The test data uses 41 and 42 to land on both sides.
    e.hasYouTubeDescription = titleLength > 41;
    return e;
}

// Flattens each row to one string so a whole card can be compared at once. Tag rows put the count
// before the value, and rules become a dash.
QStringList rowTexts(const StatisticCard& card) {
    QStringList result;
    for (const StatisticRow& row : card.rows) {
        switch (row.kind) {
        case Kind::value:
        case Kind::bar:
            result.append(row.label + QStringLiteral(" = ") + row.value);
            break;
        case Kind::tag:
            result.append(row.label + QStringLiteral(" = ") + QString::number(row.count) + QStringLiteral(" ") +
                          row.value);
            break;
        case Kind::rule:
            result.append(QStringLiteral("—"));
            break;
        }
    }
    return result;
}

// Five events: YouTube on 12 May, 4 May and 20 April, a failed Instagram batch on 13 May, and
// Facebook on 14 May.
TEST(StatisticsCardsTest, FiguresAndFormatsOnAFixedClockAndTimeZone) {
    UploadAnalyticsStore store(
        UploadAnalyticsStore::Dependencies{QString(), nullptr, nullptr, nullptr, fixedCalendar()});
    // 12:xx UTC is 14:xx in Berlin.
    EXPECT_EQ(store.record(youtubeUpload(QStringLiteral("2026-05-12T12:10:00"), 41, 2, QStringLiteral("public"))),
              std::nullopt);
    EXPECT_EQ(store.record(youtubeUpload(QStringLiteral("2026-05-04T12:20:00"), 42, 2, QStringLiteral("unlisted"))),
              std::nullopt);
    EXPECT_EQ(store.record(youtubeUpload(QStringLiteral("2026-04-20T07:00:00"), 42, 3, QStringLiteral("public"))),
              std::nullopt);
    UploadEvent failed = event({"instagram"}, utc(QStringLiteral("2026-05-13T12:30:00")));
    failed.failedPlatforms = {"instagram"};
    EXPECT_EQ(store.record(failed), std::nullopt);
    UploadEvent facebook = event({"facebook"}, utc(QStringLiteral("2026-05-14T11:00:00")));
    EXPECT_EQ(store.record(facebook), std::nullopt);

    const QList<StatisticCard> cards = StatisticsCards::of(store.statistics(), store.events());
    QStringList titles;
    for (const StatisticCard& card : cards) titles.append(card.title);
    // Instagram gets no card because its only batch failed.
    EXPECT_EQ(titles, (QStringList{"UPLOAD FREQUENCY", "PLATFORMS", "FACEBOOK", "YOUTUBE"}));
    EXPECT_EQ(cards.at(3).entranceDelay, std::chrono::milliseconds(350));  // its fixed place, not its place on screen
    EXPECT_EQ(cards.at(3).accentHex, QStringLiteral("#FF0000"));

    // There are four successes: three YouTube and one Facebook. This week, counted from Monday 11
    // May, holds 12 and 14 May, and this month adds 4 May for three. The two 12:xx UTC uploads
    // fall in Berlin's 14:00 hour, which gives the 2 PM peak.
    EXPECT_EQ(rowTexts(cards.at(0)), (QStringList{"Successful uploads = 4", "This week = 2", "This month = 3",
                                                  "Cancelled / failed = 1", "Peak time = Around 2 PM"}));
    // Platforms rank by successful uploads, and a count of one uses the singular "upload".
    EXPECT_EQ(rowTexts(cards.at(1)), (QStringList{"#1  YouTube = 3 uploads", "#2  Facebook = 1 upload"}));
    // The title lengths are 41, 42 and 42, averaging 41.67, which shows as 41 because the text
    // truncates. Two of the three have a description, giving 67%. Tags are 2, 2 and 3, averaging
    // 2.3, and all three are custom only. Two public and one unlisted give 67% and 33%.
    EXPECT_EQ(rowTexts(cards.at(3)),
              (QStringList{"Avg. title length = 41 chars", "Description used = 67%",
                           "Avg. description length = 0 chars", "Avg. tags = 2.3", "Default tags only = 0 0%",
                           "Default + custom = 0 0%", "Custom tags only = 3 100%", "No tags = 0 0%", "—",
                           "Public = 2 67%", "Unlisted = 1 33%", "Private = 0 0%"}));

    // The value is truncated, not rounded: 41.99 gives 41 and 1.5 gives 1, and "chars" stays
    // plural.
    EXPECT_EQ(StatisticsCards::charactersText(41.99), QStringLiteral("41 chars"));
    EXPECT_EQ(StatisticsCards::charactersText(1.5), QStringLiteral("1 chars"));
    EXPECT_EQ(StatisticsCards::percentText(0), QStringLiteral("0%"));
    EXPECT_EQ(StatisticsCards::percentText(100), QStringLiteral("100%"));
}

TEST(StatisticsCardsTest, ThreeFailedBatchesShowNoPlatformCards) {
    UploadAnalyticsStore store(
        UploadAnalyticsStore::Dependencies{QString(), nullptr, nullptr, nullptr, fixedCalendar()});
    for (const char* platform : {"youtube", "instagram", "linkedin"}) {
        UploadEvent e = event({platform}, utc(QStringLiteral("2026-05-13T08:00:00")));
        e.failedPlatforms = {platform};
        EXPECT_EQ(store.record(e), std::nullopt);
    }
    const QList<StatisticCard> cards = StatisticsCards::of(store.statistics(), store.events());
    // With no successes there are only the frequency and platforms cards, and the platforms card
    // has no rows.
    ASSERT_EQ(cards.size(), 2);
    // Failed batches still set the peak: 08:00 UTC is 10:00 in Berlin.
    EXPECT_EQ(rowTexts(cards.at(0)), (QStringList{"Successful uploads = 0", "This week = 0", "This month = 0",
                                                  "Cancelled / failed = 3", "Peak time = Around 10 AM"}));
    EXPECT_TRUE(cards.at(1).rows.isEmpty());
}

TEST(StatsPanelTest, EmptyUntilTheThirdPlatformUploadAndResetErasesTheHistory) {
    UiFixture ui;
    UploadAnalyticsStore store(
        UploadAnalyticsStore::Dependencies{ui.folder.path(), nullptr, nullptr, nullptr, fixedCalendar()});
    // The fixture and the panel's environment both point at this file-backed store, so the panel
    // reads and resets the same data the test records.
    ui.historyInUse = &store;
    UiEnvironment environment = ui.environment();
    environment.history = &store;
    EXPECT_EQ(store.record(event({"youtube", "instagram"})), std::nullopt);
    StatsPanel panel(environment);
    showPanel(panel);
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("empty_line"))->text(),
              QStringLiteral("Upload a few times to see your stats"));
    // One event with two platforms counts as two of the three needed uploads.
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("stats_recorded"))->text(),
              QStringLiteral("2 of 3 uploads recorded"));
    EXPECT_TRUE(shownNotices(panel).isEmpty());

    UploadEvent failed = event({"linkedin"});
    failed.failedPlatforms = {"linkedin"};
    // A failed LinkedIn batch is enough to reach three, and the open panel leaves its empty state
    // without being shown again.
    EXPECT_EQ(store.record(failed), std::nullopt);
    ASSERT_FALSE(panel.showsEmptyState());
    QStringList shown;
    for (const StatisticCardView* card : panel.findChildren<StatisticCardView*>()) {
        if (card->isVisible()) shown.append(card->card().title);
    }
    // The failed LinkedIn upload adds no card of its own.
    EXPECT_EQ(shown, (QStringList{"UPLOAD FREQUENCY", "PLATFORMS", "INSTAGRAM", "YOUTUBE"}));

    auto* reset = panel.findChild<QPushButton*>(QStringLiteral("panel_action"));
    ASSERT_EQ(reset->text(), QStringLiteral("Reset"));
    QTest::mouseClick(reset, Qt::LeftButton);
    answerConfirmation(&panel, QStringLiteral("Reset all analytics?"), false);
    EXPECT_EQ(store.events().size(), 2);

    // A refused delete keeps the figures of the rows that remain.
    executeOnFile(ui.folder.filePath(QStringLiteral("upload_analytics.sqlite")),
                  {"CREATE TRIGGER keep BEFORE DELETE ON upload_events BEGIN SELECT RAISE(ABORT, 'kept'); END"});
    QTest::mouseClick(reset, Qt::LeftButton);
    answerConfirmation(&panel, QStringLiteral("Reset all analytics?"), true);
    // The failed reset keeps the cards and reports the failure as an app-level error on the form.
    EXPECT_FALSE(panel.showsEmptyState());
    EXPECT_TRUE(ui.form().appLevelError().value_or(QString()).startsWith(
        QStringLiteral("Could not clear the upload history: the upload history database reported")));

    executeOnFile(ui.folder.filePath(QStringLiteral("upload_analytics.sqlite")), {"DROP TRIGGER keep"});
    QTest::mouseClick(reset, Qt::LeftButton);
    answerConfirmation(&panel, QStringLiteral("Reset all analytics?"), true);
    EXPECT_TRUE(store.events().isEmpty());
    EXPECT_TRUE(panel.showsEmptyState());
    // After a real reset the count starts again from zero.
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("stats_recorded"))->text(),
              QStringLiteral("0 of 3 uploads recorded"));
}

// What the store says about its file shows as History shows it: in place of
// the empty state's claims, or over the cards of a history read as it is.
TEST(StatsPanelTest, AHistoryWithTroubleShowsTheStoresNotice) {
    const struct {
        FileTrouble trouble;
        bool emptyState;
    } cases[] = {{FileTrouble::damagedFile, true}, {FileTrouble::newerVersion, false}};
    for (const auto& testCase : cases) {
        UiFixture ui;
        const UploadAnalyticsStore::Dependencies dependencies{ui.folder.path(), nullptr, nullptr, nullptr,
                                                              fixedCalendar()};
        // This temporary store writes the file and is destroyed before the trouble is caused, so
        // the store below opens the altered file fresh.
        EXPECT_EQ(UploadAnalyticsStore(dependencies).record(event({"youtube", "instagram", "linkedin"})), std::nullopt);
        cause(testCase.trouble, ui.folder.filePath(QStringLiteral("upload_analytics.sqlite")),
              QStringLiteral("upload_events"));
        UploadAnalyticsStore store(dependencies);
        ASSERT_FALSE(store.notice().isEmpty());
        UiEnvironment environment = ui.environment();
        environment.history = &store;
        StatsPanel panel(environment);
        showPanel(panel);
        EXPECT_EQ(panel.showsEmptyState(), testCase.emptyState);
        EXPECT_EQ(shownNotices(panel), QStringList{store.notice()});
        // The recorded count is hidden in both cases while a notice is shown.
        EXPECT_FALSE(panel.findChild<QLabel*>(QStringLiteral("stats_recorded"))->isVisibleTo(&panel));
    }
}

TEST(StatsPanelTest, FiguresCountToTheirNewValuesWhileThePanelIsOpen) {
    UiFixture ui;
    UploadAnalyticsStore store(
        UploadAnalyticsStore::Dependencies{QString(), nullptr, nullptr, nullptr, fixedCalendar()});
    UiEnvironment environment = ui.environment();
    environment.history = &store;
    // Lengths 40, 42 and 44 average 42.
    for (const qint64 length : {40, 42, 44}) {
        EXPECT_EQ(
            store.record(youtubeUpload(QStringLiteral("2026-05-12T12:10:00"), length, 2, QStringLiteral("public"))),
            std::nullopt);
    }
    StatsPanel panel(environment);
    showPanel(panel);
    const auto figure = [&](const QString& label) -> CountingLabel* {
        for (CountingLabel* shown : panel.findChildren<CountingLabel*>()) {
            if (shown->isVisible() && shown->accessibleName().startsWith(label + QStringLiteral(": "))) return shown;
        }
        return nullptr;
    };
    CountingLabel* titles = figure(QStringLiteral("Avg. title length"));
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->text(), QStringLiteral("42 chars"));

    // A scale of 1 lets the counting animation run, and the test sets it back to 0 before it ends.
    motion::setScale(1);
    EXPECT_EQ(store.record(youtubeUpload(QStringLiteral("2026-05-13T12:10:00"), 74, 2, QStringLiteral("public"))),
              std::nullopt);
    // The same figure counts from the old value to the new one; a reader hears the new one at once.
    ASSERT_EQ(figure(QStringLiteral("Avg. title length")), titles);
    // Adding 74 makes the average (40 + 42 + 44 + 74) / 4 = 50. The accessible name jumps straight
    // to 50 while the visible text counts up to it.
    EXPECT_EQ(titles->accessibleName(), QStringLiteral("Avg. title length: 50 chars"));
    QVariantAnimation& counting = titles->counting();
    ASSERT_EQ(counting.state(), QAbstractAnimation::Running);
    counting.setCurrentTime(counting.duration() / 2);
    // Halfway from 42 to 50 shows 46.
    EXPECT_EQ(titles->text(), QStringLiteral("46 chars"));
    counting.setCurrentTime(counting.duration());
    EXPECT_EQ(titles->text(), QStringLiteral("50 chars"));
    motion::setScale(0);
}

TEST(LeaderLineTest, DotsEveryFourAndAHalfFromTwoCentredVertically) {
    const auto xs = [](double width) {
        QList<double> result;
        for (const QRectF& dot : LeaderLine::dots(QSizeF(width, 6))) result.append(dot.x());
        return result;
    };
    // Dots start at x 2, every 4.5, and are 1.5 wide, and each must end before width minus 2. At
    // width 5.5 a first dot would end at 3.5, which is not below 3.5, so none is drawn. At width 6
    // it fits.
    EXPECT_EQ(xs(5.5), QList<double>{});
    EXPECT_EQ(xs(6), QList<double>{2});
    EXPECT_EQ(xs(10.5), (QList<double>{2, 6.5}));
    // At width 11 a third dot at 11 would end at 12.5, past the limit of 9, so there are still
    // only two. At width 20 the fourth ends at 17, below 18.
    EXPECT_EQ(xs(11), (QList<double>{2, 6.5}));
    EXPECT_EQ(xs(20), (QList<double>{2, 6.5, 11, 15.5}));
    for (const double height : {6.0, 5.0}) {
        for (const QRectF& dot : LeaderLine::dots(QSizeF(40, height))) {
            EXPECT_EQ(dot.center().y(), height / 2);
            EXPECT_EQ(dot.size(), QSizeF(1.5, 1.5));
            EXPECT_LT(dot.right(), 40 - 2);
        }
    }
}

TEST(PercentBarTest, FillFollowsThePercentageAndNeverGoesNegative) {
    // The fill is the width times the percentage over 100: 200/3 percent of 300 gives 200.
    // Negative and NaN percentages give 0.
    EXPECT_EQ(PercentBar::fillWidth(300, 0), 0);
    EXPECT_EQ(PercentBar::fillWidth(300, 100), 300);
    EXPECT_NEAR(PercentBar::fillWidth(300, 200.0 / 3), 200, 1e-9);
    EXPECT_EQ(PercentBar::fillWidth(300, -5), 0);
    EXPECT_EQ(PercentBar::fillWidth(300, std::nan("")), 0);
    // 66.67 rounds to 67% in the text, unlike character counts, which truncate.
    EXPECT_EQ(StatisticsCards::percentText(200.0 / 3), QStringLiteral("67%"));
}

}  // namespace
}  // namespace vellomar::testing
