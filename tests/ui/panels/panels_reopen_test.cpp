#include "main_window/main_window_fixture.h"
#include "panel_test_support.h"
#include "stores/store_test_support.h"
#include "ui/panels/card_list_view.h"
#include "ui/panels/history_event_card.h"
#include "ui/panels/history_panel.h"
#include "ui/panels/saved_drafts_panel.h"
#include "ui/panels/whats_new_panel.h"

#include <QScrollBar>

namespace vellomar::testing {
namespace {

struct PanelsReopenTest : MainWindowTest {
    // Shows the panel of `tag` and hands it back once the one shown before has gone.
    template <typename Panel>
    Panel* open(const char* tag) {
        view().panels().setActivePanelTag(QString::fromLatin1(tag));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<Panel*> shown = window->findChildren<Panel*>();
        EXPECT_EQ(shown.size(), 1) << tag;
        return shown.value(0);
    }
};

TEST_F(PanelsReopenTest, EachPanelOpensAnewAtTheTopWithEveryCardClosed) {
    for (int i = 0; i < 30; ++i) {
        UploadEvent failed = event({"youtube"});
        failed.failedPlatforms = {"youtube"};
        EXPECT_EQ(fixture.history.record(failed), std::nullopt);
        Draft draft;
        draft.date = fixture.clockStart.addSecs(i);
        EXPECT_TRUE(fixture.drafts.save(draft));
    }

    HistoryPanel* history = open<HistoryPanel>("history");
    CardListView* list = history->list();
    QTest::mouseClick(list->cardAt(0)->findChild<QAbstractButton*>(QStringLiteral("history_chevron")), Qt::LeftButton);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    view().panels().setActivePanelTag(QString());
    history = open<HistoryPanel>("history");
    list = history->list();
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(qobject_cast<HistoryEventCard*>(list->cardAt(0))->isExpanded());

    SavedDraftsPanel* saved = open<SavedDraftsPanel>("saved");
    saved->list()->verticalScrollBar()->setValue(saved->list()->verticalScrollBar()->maximum());
    ASSERT_GT(saved->list()->verticalScrollBar()->value(), 0);
    open<HistoryPanel>("history");
    saved = open<SavedDraftsPanel>("saved");
    EXPECT_EQ(saved->list()->verticalScrollBar()->value(), 0);

    WhatsNewPanel* whatsNew = open<WhatsNewPanel>("whatsnew");
    whatsNew->setShowHacks(true);
    view().panels().setActivePanelTag(QString());
    whatsNew = open<WhatsNewPanel>("whatsnew");
    EXPECT_FALSE(whatsNew->showsHacks());
}

}  // namespace
}  // namespace vellomar::testing
