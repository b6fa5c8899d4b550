#include "panel_test_support.h"
#include "stores/store_test_support.h"
#include "ui/panels/card_entrance.h"
#include "ui/panels/card_list_view.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/history_event_card.h"
#include "window/history_list_model.h"
#include "ui/panels/history_panel.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/platform_pill_view.h"
#include "ui_fixture.h"

#include <QPushButton>

namespace vellomar::testing {
namespace {

QString longError() {
    return QStringLiteral(
        "The Graph API refused the reel because the access token expired while the video was "
        "still processing; reconnect Facebook in Settings and try again. Details follow in the "
        "next lines so that the text runs well past three lines of a card in the panel. "
        "Graph trace 7f3a9c21 for the support team, and then the same trace once more.");
}

struct HistoryPanelTest : ::testing::Test {
    void open() {
        store = std::make_unique<UploadAnalyticsStore>(
            UploadAnalyticsStore::Dependencies{ui.folder.path(), nullptr, &ui.keychain, reels});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->isRepairRunning(); }));
    }

    UiEnvironment environment() {
        ui.historyInUse = store.get();
        UiEnvironment result = ui.environment();
        result.history = store.get();
        return result;
    }

    HistoryEventCard* card(HistoryPanel& panel, int slot) {
        return qobject_cast<HistoryEventCard*>(panel.list()->cardAt(slot));
    }

    static QStringList pills(const HistoryEventCard* card) {
        QStringList result;
        for (const PlatformPillView* pill : direct<PlatformPillView>(card)) {
            result.append(pill->text() + (pill->isDimmed() ? QStringLiteral("(dim)") : QString()));
        }
        return result;
    }

    static QStringList links(const HistoryEventCard* card) {
        QStringList result;
        for (const QAbstractButton* link : card->findChildren<QAbstractButton*>(QStringLiteral("history_link"))) {
            result.append(link->text());
        }
        return result;
    }

    static QStringList errorRows(const HistoryEventCard* card) {
        QStringList result;
        auto* errors = card->findChild<QWidget*>(QStringLiteral("history_errors"));
        if (!errors || !errors->isVisible()) return result;
        for (const PlatformPillView* pill : errors->findChildren<PlatformPillView*>()) result.append(pill->text());
        for (const ClampedLabel* text : errors->findChildren<ClampedLabel*>()) result.append(text->text());
        return result;
    }

    UiFixture ui;
    std::shared_ptr<FakeReelLinks> reels = std::make_shared<FakeReelLinks>();
    std::unique_ptr<UploadAnalyticsStore> store;
};

TEST_F(HistoryPanelTest, CardsShowEachBatchNewestFirstWithItsLinksAndErrors) {
    ui.keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
    reels->answers.insert(QStringLiteral("456"), QStringLiteral("https://www.facebook.com/reel/999"));
    open();

    UploadEvent allFailed = event({"youtube", "linkedin"}, utc(QStringLiteral("2026-05-01T08:00:00")));
    allFailed.failedPlatforms = {"youtube"};
    allFailed.cancelledPlatforms = {"linkedin"};
    allFailed.youtubeError = QStringLiteral("Quota exceeded");
    allFailed.youtubeURL = QStringLiteral("https://www.youtube.com/watch?v=gone");
    EXPECT_EQ(store->record(allFailed), std::nullopt);

    UploadEvent partial = event({"instagram", "facebook"}, utc(QStringLiteral("2026-05-02T09:30:00")));
    partial.videoTitle = QStringLiteral("Sunset over the harbour");
    partial.failedPlatforms = {"facebook"};
    partial.facebookError = longError();
    partial.instagramURL = QStringLiteral("https://www.instagram.com/reel/abc/");
    EXPECT_EQ(store->record(partial), std::nullopt);

    UploadEvent legacy = event({"linkedin", "facebook", "tiktok"}, utc(QStringLiteral("2026-05-03T10:00:00")));
    legacy.videoTitle = QStringLiteral("Launch");
    legacy.cancelledPlatforms = {"tiktok"};
    legacy.facebookURL = QStringLiteral("https://www.facebook.com/123/videos/456/");
    legacy.linkedinURL = QStringLiteral("https://www.linkedin.com/feed/update/urn:li:activity:789");
    legacy.linkedinError = QString();  // stored but empty: shown as is, not "Cancelled"
    EXPECT_EQ(store->record(legacy), std::nullopt);

    HistoryPanel panel(environment());
    showPanel(panel);
    ASSERT_FALSE(panel.showsEmptyState());
    ASSERT_EQ(panel.list()->builtCount(), 3);

    // Showing the list started the repair; the rewritten row reaches the card through the store.
    ASSERT_TRUE(QTest::qWaitFor([&] { return links(card(panel, 0)).contains(QStringLiteral("↗ FB")); }));
    EXPECT_EQ(store->events().at(2).facebookURL, QStringLiteral("https://www.facebook.com/reel/999"));

    HistoryEventCard* newest = card(panel, 0);
    EXPECT_EQ(pills(newest), (QStringList{"FB", "in", "TI(dim)"}));
    EXPECT_EQ(newest->findChild<QLabel*>(QStringLiteral("history_title"))->text(), QStringLiteral("Launch"));
    EXPECT_EQ(links(newest), (QStringList{"↗ FB", "↗ in"}));
    for (QAbstractButton* link : newest->findChildren<QAbstractButton*>(QStringLiteral("history_link"))) {
        QTest::mouseClick(link, Qt::LeftButton);
    }
    EXPECT_EQ(ui.openedUrls,
              (QList<QUrl>{QUrl(QStringLiteral("https://www.facebook.com/reel/999")),
                           QUrl(QStringLiteral("https://www.linkedin.com/feed/update/urn:li:ugcPost:789/"))}));
    newest->setExpanded(true);
    EXPECT_EQ(errorRows(newest), (QStringList{"TI", "Cancelled"}));

    HistoryEventCard* middle = card(panel, 1);
    EXPECT_EQ(pills(middle), (QStringList{"FB(dim)", "IG"}));
    EXPECT_EQ(middle->findChild<QLabel*>(QStringLiteral("history_all_failed")), nullptr);
    EXPECT_EQ(links(middle), QStringList{"↗ IG"});
    EXPECT_TRUE(errorRows(middle).isEmpty());
    const int collapsedHeight = middle->height();
    QTest::mouseClick(middle->findChild<QAbstractButton*>(QStringLiteral("history_chevron")), Qt::LeftButton);
    EXPECT_TRUE(middle->isExpanded());
    // The list makes room for the rows: the card is not cut off and the next one moves down.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return middle->height() > collapsedHeight && middle->height() == middle->heightForWidth(middle->width()) &&
               card(panel, 2)->y() == middle->geometry().bottom() + 1 + CardListView::spacing;
    }));
    EXPECT_EQ(errorRows(middle), (QStringList{"FB", longError()}));
    const auto* error = middle->findChild<ClampedLabel*>(QStringLiteral("history_error"));
    const QStringList lines = error->shownLines(error->width());
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));

    HistoryEventCard* oldest = card(panel, 2);
    EXPECT_EQ(pills(oldest), (QStringList{"in(dim)", "YT(dim)"}));
    EXPECT_EQ(oldest->findChild<QLabel*>(QStringLiteral("history_title")), nullptr);
    EXPECT_NE(oldest->findChild<QLabel*>(QStringLiteral("history_all_failed")), nullptr);
    EXPECT_TRUE(links(oldest).isEmpty());
    oldest->setExpanded(true);
    EXPECT_EQ(errorRows(oldest), (QStringList{"in", "YT", "Cancelled", "Quota exceeded"}));
    EXPECT_EQ(oldest->findChild<QLabel*>(QStringLiteral("history_date"))->text(),
              PanelChrome::dateText(utc(QStringLiteral("2026-05-01T08:00:00"))));

    // A fully successful batch cannot expand, and a new batch lands on top without rebuilding the others.
    EXPECT_EQ(store->record(event({"youtube"})), std::nullopt);
    ASSERT_EQ(panel.list()->builtCount(), 4);
    EXPECT_EQ(card(panel, 0)->findChild<QAbstractButton*>(QStringLiteral("history_chevron")), nullptr);
    EXPECT_EQ(card(panel, 2), middle);
    EXPECT_TRUE(middle->isExpanded());
}

TEST_F(HistoryPanelTest, ClearAllShowsWhatTheStoreStillHolds) {
    open();
    HistoryPanel panel(environment());
    showPanel(panel);
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("empty_line"))->text(), QStringLiteral("No uploads yet"));
    EXPECT_TRUE(shownNotices(panel).isEmpty());

    EXPECT_EQ(store->record(event({"youtube"})), std::nullopt);
    EXPECT_EQ(store->record(event({"instagram"})), std::nullopt);
    ASSERT_FALSE(panel.showsEmptyState());
    auto* clear = panel.findChild<QPushButton*>(QStringLiteral("panel_action"));
    ASSERT_EQ(clear->text(), QStringLiteral("Clear All"));

    // Cancel keeps everything.
    QTest::mouseClick(clear, Qt::LeftButton);
    answerConfirmation(&panel, QStringLiteral("Clear all upload history?"), false);
    EXPECT_EQ(store->events().size(), 2);

    // The database refuses the delete: the rows it kept stay on screen.
    executeOnFile(ui.folder.filePath(QStringLiteral("upload_analytics.sqlite")),
                  {"CREATE TRIGGER keep BEFORE DELETE ON upload_events BEGIN SELECT RAISE(ABORT, 'kept'); END"});
    QTest::mouseClick(clear, Qt::LeftButton);
    answerConfirmation(&panel, QStringLiteral("Clear all upload history?"), true);
    EXPECT_FALSE(panel.showsEmptyState());
    EXPECT_EQ(panel.model()->rowCount(), 2);
    EXPECT_EQ(
        ui.form().appLevelError(),
        QStringLiteral("Could not clear the upload history: the upload history database reported \u201ckept\u201d "
                       "(%1).")
            .arg(ui.folder.filePath(QStringLiteral("upload_analytics.sqlite"))));

    executeOnFile(ui.folder.filePath(QStringLiteral("upload_analytics.sqlite")), {"DROP TRIGGER keep"});
    QTest::mouseClick(clear, Qt::LeftButton);
    answerConfirmation(&panel, QStringLiteral("Clear all upload history?"), true);
    EXPECT_TRUE(panel.showsEmptyState());
}

TEST_F(HistoryPanelTest, AHistoryThatCannotBeReadSaysSoInsteadOfLookingEmpty) {
    const QString file = ui.folder.filePath(QStringLiteral("upload_analytics.sqlite"));
    open();
    EXPECT_EQ(store->record(event({"youtube"})), std::nullopt);
    cause(FileTrouble::damagedFile, file, QStringLiteral("upload_events"));
    open();
    HistoryPanel panel(environment());
    showPanel(panel);
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(shownNotices(panel),
              QStringList{QStringLiteral("The upload history could not be read: the upload history database is "
                                         "damaged (%1). Nothing was changed.")
                              .arg(file)});
}

TEST(HistoryLinks, OnlyHttpsLinksAndTheConfiguredLocalTestHostAreShownAndOpened) {
    UiFixture ui;
    ui.deployment.instagramWebHost = QStringLiteral("http://127.0.0.1:8080");
    struct Row {
        const char* stored;
        bool shown;
    };
    const Row rows[] = {
        {"https://www.instagram.com/reel/abc/", true},
        {"http://127.0.0.1:8080/reel/abc/", true},
        {"http://127.0.0.1:9999/reel/abc/", false},
        {"http://www.instagram.com/reel/abc/", false},
        {"file:///home/user/.ssh/id_rsa", false},
        {"javascript:alert(1)", false},
        {"vellomar://settings", false},
        {"smb://server/share", false},
        {"https://user:secret@evil.example/", false},
        {"https://", false},
        {"not a link at all %%", false},
        {"", false},
    };
    const PostLinks links(ui.deployment);
    for (const Row& row : rows) {
        const QString stored = QString::fromUtf8(row.stored);
        // The same text as Instagram's, YouTube's and LinkedIn's stored link.
        UploadEvent event;
        event.platforms = {"instagram", "youtube", "linkedin"};
        event.instagramURL = stored;
        event.youtubeURL = stored;
        event.linkedinURL = stored;
        ui.openedUrls.clear();
        HistoryEventCard card(event, QString(), links, ui.environment().openUrl);
        const auto buttons = card.findChildren<QAbstractButton*>(QStringLiteral("history_link"));
        EXPECT_EQ(buttons.size(), row.shown ? 3 : 0) << row.stored;
        for (QAbstractButton* button : buttons) QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ui.openedUrls.size(), row.shown ? 3 : 0) << row.stored;
        for (const QUrl& opened : std::as_const(ui.openedUrls)) {
            EXPECT_TRUE(links.allows(opened)) << opened.toString().toStdString();
        }
    }
    // A Facebook link names its reel on the configured site, never the stored host.
    UploadEvent facebook;
    facebook.platforms = {"facebook"};
    facebook.facebookURL = QStringLiteral("file:///tmp/www.facebook.com/reel/42");
    EXPECT_EQ(links.of(facebook).value(0).url, QUrl(QStringLiteral("https://www.facebook.com/reel/42")));
}

// A card shown another batch in place reads exactly as a card built for that batch.
TEST(HistoryCardReuse, ACardShownAnotherBatchMatchesOneBuiltForIt) {
    UiFixture ui;
    const PostLinks links(ui.deployment);
    UploadEvent partial = event({"instagram", "facebook"});
    partial.videoTitle = QStringLiteral("Harbour");
    partial.failedPlatforms = {"facebook"};
    partial.facebookError = QStringLiteral("Refused");
    partial.instagramURL = QStringLiteral("https://www.instagram.com/reel/abc/");
    UploadEvent plain = event({"youtube", "linkedin", "facebook"});
    plain.youtubeURL = QStringLiteral("https://www.youtube.com/watch?v=1");
    plain.linkedinURL = QStringLiteral("https://www.linkedin.com/feed/update/urn:li:activity:2");
    UploadEvent allFailed = event({"youtube"});
    allFailed.videoTitle = QStringLiteral("Gone");
    allFailed.cancelledPlatforms = {"youtube"};
    allFailed.youtubeURL = QStringLiteral("https://www.youtube.com/watch?v=3");

    // What a card shows, laid out at one width: each visible part by name and place.
    const auto shown = [](HistoryEventCard& card) {
        card.resize(400, card.heightForWidth(400));
        card.show();
        QApplication::processEvents();
        QStringList parts{card.accessibleName()};
        for (const QWidget* child : card.findChildren<QWidget*>()) {
            if (!child->isVisible()) continue;
            const auto* label = qobject_cast<const QLabel*>(child);
            parts.append(QStringLiteral("%1 %2 %3 at %4,%5")
                             .arg(child->objectName(), child->accessibleName(), label ? label->text() : QString())
                             .arg(child->mapTo(&card, QPoint()).x())
                             .arg(child->mapTo(&card, QPoint()).y()));
        }
        parts.sort();
        return parts;
    };
    HistoryEventCard reused(partial, QStringLiteral("May 1"), links, ui.environment().openUrl, true);
    for (const bool expanded : {false, true}) {
        for (const UploadEvent& next : {plain, allFailed, partial, plain}) {
            reused.showBatch(next, QStringLiteral("May 2"), expanded);
            HistoryEventCard fresh(next, QStringLiteral("May 2"), links, {}, expanded);
            EXPECT_EQ(shown(reused), shown(fresh));
            EXPECT_EQ(reused.isExpanded(), fresh.isExpanded());
        }
    }
    // Its links open the posts of the batch it shows now.
    for (QAbstractButton* link : reused.findChildren<QAbstractButton*>(QStringLiteral("history_link"))) {
        QTest::mouseClick(link, Qt::LeftButton);
    }
    QList<QUrl> expected;
    for (const PostLinks::Link& link : links.of(plain)) expected.append(link.url);
    EXPECT_EQ(ui.openedUrls, expected);
}

TEST(CardEntrance, CardsComeInSeventyMillisecondsApartUpToTheNinth) {
    using std::chrono::milliseconds;
    EXPECT_EQ(CardEntrance::delayOfSlot(0), milliseconds(0));
    EXPECT_EQ(CardEntrance::delayOfSlot(2), milliseconds(140));
    EXPECT_EQ(CardEntrance::delayOfSlot(8), milliseconds(560));
    EXPECT_EQ(CardEntrance::delayOfSlot(11), milliseconds(560));
}

}  // namespace
}  // namespace vellomar::testing
