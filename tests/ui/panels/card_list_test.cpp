/*
 * Tests the card lists behind the history and saved-drafts panels, where only cards near the view
 * exist as widgets. The checks cover building cards while scrolling, keeping a card's open state
 * across rebuilds, keyboard and screen-reader navigation, checking a draft's video when its card
 * comes back into view, and where the focus goes after a removal. LongHistoryTest writes a history
 * into the database in one go, then builds a HistoryPanel over the store. scrollBy and settle
 * flush deferred deletes, so cards released by scrolling are really gone before counting. cardAt
 * gives null for a row whose card is not built.
 */
#include "panel_test_support.h"
#include "platform/file_bookmark.h"
#include "stores/store_database.h"
#include "stores/store_test_support.h"
#include "stores/upload_event_table.h"
#include "ui/panels/card_list_view.h"
#include "ui/panels/history_event_card.h"
#include "ui/panels/history_panel.h"
#include "window/draft_list_model.h"
#include "window/history_list_model.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/saved_draft_card.h"
#include "ui/panels/saved_drafts_panel.h"
#include "ui_fixture.h"

#include <QAccessible>
#include <QScrollBar>

namespace vellomar::testing {
namespace {

// A history of `count` batches written in one go, every seventh with a failed platform.
std::unique_ptr<UploadAnalyticsStore> seededHistory(const QString& folder, int count) {
    QList<UploadEvent> events;
    for (int i = 0; i < count; ++i) {
        // Events lie an hour apart from a fixed start, so their dates are distinct and ordered by
        // index.
        UploadEvent e = event({"instagram", "youtube"}, utc(QStringLiteral("2026-01-01T08:00:00")).addSecs(i * 3600));
        e.videoTitle = QStringLiteral("clip %1").arg(i);
        e.instagramURL = QStringLiteral("https://www.instagram.com/reel/%1/").arg(i);
        // Indices 0, 7, 14 and so on get a failed YouTube upload.
        if (i % 7 == 0) {
            e.failedPlatforms = {"youtube"};
            e.youtubeError = QStringLiteral("Quota exceeded");
        }
        events.append(e);
    }
    {
        StoreDatabase database(folder, UploadEventTable::names(), UploadEventTable::migrator());
        // The write is expected to yield std::nullopt.
        EXPECT_EQ(database.write([&events](SqliteConnection& connection) {
            UploadEventTable::records().insertAll(connection, events);
        }),
                  std::nullopt);
    }
    return std::make_unique<UploadAnalyticsStore>(
        UploadAnalyticsStore::Dependencies{folder, nullptr, nullptr, nullptr});
}

// Lets cards handed to deleteLater go, as the event loop would.
void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void scrollBy(CardListView& list, int pixels) {
    // Each scroll is followed by settle, so the list builds and releases cards before the caller
    // counts them.
    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(bar->value() + pixels);
    settle();
}

struct LongHistoryTest : ::testing::Test {
    void open(int count, int height) {
        store = seededHistory(ui.folder.filePath(QStringLiteral("history")), count);
        // A copy of the environment with history pointed at the seeded store.
        UiEnvironment environment = ui.environment();
        environment.history = store.get();
        panel = std::make_unique<HistoryPanel>(environment);
        showPanel(*panel, height);
        settle();
    }

    CardListView& list() { return *panel->list(); }
    HistoryEventCard* card(int row) { return qobject_cast<HistoryEventCard*>(list().cardAt(row)); }
    // Counts the cards that exist as viewport children right now, built or not yet deleted.
    int liveCards() { return int(list().viewport()->findChildren<HistoryEventCard*>().size()); }

    UiFixture ui;
    // Declared before panel, so the panel is destroyed first and never outlives the store it
    // reads.
    std::unique_ptr<UploadAnalyticsStore> store;
    std::unique_ptr<HistoryPanel> panel;
};

TEST_F(LongHistoryTest, OnlyTheCardsInViewAreBuiltFromTheFirstToTheLast) {
    open(300, 600);
    ASSERT_EQ(panel->model()->rowCount(), 300);
    // A card is at least 40 high: never more than a screenful, a card at each edge and the spares.
    const int bound = 600 / 40 + 2 + CardListView::spareCards;
    EXPECT_LE(liveCards(), bound);
    EXPECT_NE(card(0), nullptr);

    const QScrollBar* bar = list().verticalScrollBar();
    int steps = 0;
    // Pages down until the last row is built and the bar is at its end; 2000 steps is only a guard
    // against a loop that never ends.
    while (!(card(299) && bar->value() == bar->maximum()) && steps < 2000) {
        scrollBy(list(), list().verticalScrollBar()->pageStep());
        ASSERT_LE(liveCards(), bound) << "after " << steps << " pages";
        ++steps;
    }
    ASSERT_NE(card(299), nullptr);
    // Rows run newest first, so row 299 is the oldest event, index 0.
    EXPECT_EQ(card(299)->event().videoTitle, QStringLiteral("clip 0"));
    EXPECT_EQ(card(0), nullptr);
    // The last card ends 28 above the bottom of the content.
    EXPECT_EQ(card(299)->geometry().bottom() + 1 + CardListView::inset, list().viewport()->height());
}

TEST_F(LongHistoryTest, AnOpenCardStaysOpenWhenItScrollsAwayAndBack) {
    open(200, 500);
    HistoryEventCard* failed = card(3);  // event 196, one with a failed platform
    ASSERT_NE(failed, nullptr);
    QTest::mouseClick(failed->findChild<QAbstractButton*>(QStringLiteral("history_chevron")), Qt::LeftButton);
    ASSERT_TRUE(failed->isExpanded());

    // Ten pages take row 3 out of view, and the card is released.
    for (int page = 0; page < 10; ++page) scrollBy(list(), list().verticalScrollBar()->pageStep());
    EXPECT_EQ(card(3), nullptr);
    while (list().verticalScrollBar()->value() > 0) scrollBy(list(), -list().verticalScrollBar()->pageStep());
    ASSERT_NE(card(3), nullptr);
    EXPECT_TRUE(card(3)->isExpanded());
}

TEST_F(LongHistoryTest, KeysWalkTheRowsAndScreenReadersReadEachCard) {
    open(50, 500);
    // The panel's action button starts the Tab walk.
    auto* clear = panel->findChild<QAbstractButton*>(QStringLiteral("panel_action"));
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card(0));
    // A card's buttons come after it, then the next card.
    QTest::keyClick(card(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("history_chevron"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("history_link"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card(1));
    QTest::keyClick(card(1), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("history_link"));

    // Down and End move between cards, building and showing the row reached.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), card(1));
    QTest::keyClick(card(1), Qt::Key_End);
    settle();
    ASSERT_NE(card(49), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), card(49));
    EXPECT_TRUE(list().viewport()->rect().contains(card(49)->geometry()));
    QTest::keyClick(card(49), Qt::Key_Tab, Qt::ShiftModifier);
    // Two Shift+Tabs from card 49 reach card 48, with one button between them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), card(48));

    // Each card reads as an item of the list, named after what it shows; its buttons press.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(card(49));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->parent()->role(), QAccessible::List);
    const QString name = row->text(QAccessible::Name);
    for (const QString& part :
         {PanelChrome::dateText(card(49)->event().date), QStringLiteral("clip 0"), QStringLiteral("Instagram"),
          QStringLiteral("YouTube failed or cancelled"), QStringLiteral("↗ IG")}) {
        EXPECT_TRUE(name.contains(part)) << name.toStdString() << " lacks " << part.toStdString();
    }
    QAccessibleInterface* chevron = nullptr;
    for (int i = 0; i < row->childCount(); ++i) {
        // The chevron is found by its accessible name among the card's accessible children.
        if (row->child(i)->text(QAccessible::Name) == QStringLiteral("Show errors")) chevron = row->child(i);
    }
    ASSERT_NE(chevron, nullptr);
    chevron->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The expansion is waited for rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card(49)->isExpanded(); }));
    EXPECT_TRUE(row->text(QAccessible::Name).endsWith(QStringLiteral("YouTube: Quota exceeded")));
}

TEST(SavedDraftListTest, ADraftWhoseVideoWentIsFlaggedWhenItsCardComesIntoViewAgain) {
    UiFixture ui;
    const QString video = ui.makeFile(QStringLiteral("harbour.mp4")).toLocalFile();
    for (int day = 1; day <= 12; ++day) {
        Draft draft;
        draft.date = QDateTime(QDate(2026, 5, day), QTime(9, 0), Qt::UTC);
        draft.platforms = {"youtube"};
        // Only the newest draft, day 12, has a video, and it shows first as row 0.
        if (day == 12) {
            draft.videoFileName = QStringLiteral("harbour.mp4");
            draft.videoBookmark = FileBookmark::create(video);
        }
        EXPECT_TRUE(ui.drafts.save(draft));
    }
    SavedDraftsPanel panel(ui.environment());
    showPanel(panel, 400);
    CardListView& list = *panel.list();
    auto* newest = qobject_cast<SavedDraftCard*>(list.cardAt(0));
    ASSERT_NE(newest, nullptr);
    // File checks do not finish within the call, so the test waits for them.
    waitForFileChecks();
    EXPECT_FALSE(newest->filesMissing());

    // Looked at only when the card comes into view: not while it stays in view.
    ASSERT_TRUE(QFile::remove(video));
    // A one-pixel scroll keeps the card in view, so it is not checked again and still shows the
    // file as present.
    scrollBy(list, 1);
    waitForFileChecks();
    EXPECT_FALSE(qobject_cast<SavedDraftCard*>(list.cardAt(0))->filesMissing());

    while (list.cardAt(0)) scrollBy(list, list.verticalScrollBar()->pageStep());
    list.verticalScrollBar()->setValue(0);
    settle();
    waitForFileChecks();
    auto* again = qobject_cast<SavedDraftCard*>(list.cardAt(0));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->filesMissing());
    EXPECT_TRUE(again->findChild<QWidget*>(QStringLiteral("saved_warning"))->isVisible());
    EXPECT_TRUE(again->accessibleName().contains(QStringLiteral("has moved or been deleted")));
}

TEST(SavedDraftListTest, TheFocusStaysOnTheCardThatTakesARemovedOnesPlace) {
    UiFixture ui;
    for (int day = 1; day <= 3; ++day) {
        Draft draft;
        // Titles "1" to "3" follow the days, and rows run newest first: "3", "2", "1".
        draft.title = QString::number(day);
        draft.date = QDateTime(QDate(2026, 5, day), QTime(9, 0), Qt::UTC);
        draft.platforms = {"youtube"};
        EXPECT_TRUE(ui.drafts.save(draft));
    }
    SavedDraftsPanel panel(ui.environment());
    showPanel(panel);
    CardListView& list = *panel.list();
    // Focuses the row's card, checks that it holds the focus, then presses its delete button.
    const auto removeFocused = [&](int row) {
        list.focusRow(row);
        ASSERT_EQ(QApplication::focusWidget(), list.cardAt(row));
        QTest::mouseClick(list.cardAt(row)->findChild<QAbstractButton*>(QStringLiteral("saved_delete")),
                          Qt::LeftButton);
        settle();
    };

    removeFocused(1);
    ASSERT_EQ(panel.model()->rowCount(), 2);
    // With "2" gone, "1" moves into row 1 and takes the focus.
    EXPECT_EQ(QApplication::focusWidget(), list.cardAt(1));
    EXPECT_EQ(qobject_cast<SavedDraftCard*>(list.cardAt(1))->draft().title, QStringLiteral("1"));
    // The last row gone, the focus goes to the new last.
    removeFocused(1);
    ASSERT_EQ(panel.model()->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), list.cardAt(0));
}

}  // namespace
}  // namespace vellomar::testing
