/*
 * Drives the main window's sidebar through real Qt input and accessibility events. It covers
 * platform cards and their faces, a failed card's Copy button, the main Upload button,
 * drag-to-reorder rows, the video drop zone, the menu and save-draft buttons, overlay drawing of
 * swelling and lifted cards, fades, scrolling of rows that outgrow the column, and Tab order and
 * focus looks. SidebarTest adds to MainWindowTest helpers that find a card by object name, click
 * at a fixed point, and run a press-move-release drag. dragStart is shared between dragOneSlotDown
 * and drop, so drop must follow dragOneSlotDown. Timed behaviour advances through
 * fixture.scheduler rather than real waiting, and posted deferred deletes are flushed by hand
 * wherever a widget's lifetime is checked.
 */
#include "main_window_fixture.h"

#include "ui/main_window/action_area.h"
#include "ui/main_window/copy_button.h"
#include "ui/main_window/overall_progress_bar.h"
#include "ui/main_window/platform_card.h"
#include "ui/main_window/platform_rows.h"
#include "ui/main_window/platform_rows_area.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSpontaneKeyEvent>

#include <set>

namespace vellomar::testing {
namespace {

using namespace std::chrono_literals;
using Face = PlatformCard::Face;

// Short aliases for the platforms, so each case table and expected order fits on one line.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

// Widgets are looked up afresh on every call rather than cached, because a card's Copy button is
// deleted and made again as faces change.
struct SidebarTest : MainWindowTest {
    PlatformCard* card(Platform platform) {
        // Object names join "platform_card_" and the platform's raw value, as in
        // "platform_card_facebook" in the focus test below.
        return find<PlatformCard>(QStringLiteral("platform_card_") + rawValue(platform));
    }
    // Clicks at (20, 20) in the widget's own coordinates, well inside a card or button rather than
    // on its edge.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20)); }

    // Presses on `row` and drags it 35 points down in steps, without letting go: the drag
    // starts after 10 points, and 23 more take the next slot.
    void dragOneSlotDown(PlatformCard* row) {
        const QPoint start(30, 20);
        // The press point is kept in global coordinates because the row moves under the pointer
        // once the drag starts; each move is worked out from this fixed screen point and mapped
        // back into the row where it then lies.
        dragStart = row->mapToGlobal(QPointF(start));
        QTest::mousePress(row, Qt::LeftButton, {}, start);
        for (int dy = 5; dy <= 35; dy += 5) {
            const QPointF onScreen = dragStart + QPointF(0, dy);
            // The buttons argument holds Qt::LeftButton while the changed button is Qt::NoButton:
            // a move with the left button still held down, as during a real drag.
            QMouseEvent move(QEvent::MouseMove, row->mapFromGlobal(onScreen), onScreen, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(row, &move);
        }
    }
    void drop(PlatformCard* row) {
        // Releases at the screen point of the last move, dragStart plus 35, mapped into the row's
        // current position, which the drag has changed.
        QTest::mouseRelease(row, Qt::LeftButton, {}, row->mapFromGlobal(dragStart.toPoint() + QPoint(0, 35)));
    }

    // Set by dragOneSlotDown and read by drop; it stays unset until a drag starts.
    QPointF dragStart;
};

TEST_F(SidebarTest, CardFacesAndWhatAClickOnEachDoes) {
    // A click toggles the selection only on an idle card: on an uploading card it cancels and
    // keeps the selection, on a failed or cancelled card it returns the card to idle, and on a
    // done card it leaves both as they were.
    const struct {
        const char* label;
        UploadProgress progress;
        bool selected;
        bool hovered;
        Face face;
        QString name;
        // After a click: selected, and the progress the card then shows.
        bool selectedAfter;
        UploadProgress::Kind kindAfter;
    } cases[] = {
        {"selected", UploadProgress::idle(), true, false, Face::idle, "Instagram, selected", false,
         UploadProgress::Kind::idle},
        {"unselected", UploadProgress::idle(), false, false, Face::idle, "Instagram, not selected", true,
         UploadProgress::Kind::idle},
        {"uploading", UploadProgress::uploading(42, "Sending"), true, false, Face::uploading,
         "Instagram, uploading, 42%", true, UploadProgress::Kind::cancelled},
        {"hovered", UploadProgress::uploading(42, "Sending"), true, true, Face::uploading,
         "Instagram, uploading, 42%, click to cancel", true, UploadProgress::Kind::cancelled},
        {"done", UploadProgress::done(QUrl("https://instagram.example/p/1")), true, false, Face::done,
         "Instagram, done", true, UploadProgress::Kind::done},
        {"failed", UploadProgress::failed("Token expired", QStringLiteral("raw")), true, false, Face::failed,
         "Instagram, failed: Token expired", true, UploadProgress::Kind::idle},
        {"cancelled", UploadProgress::cancelled(), true, false, Face::cancelled, "Instagram, cancelled", true,
         UploadProgress::Kind::idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Going back to idle before changing the selection keeps the previous case's progress from
        // carrying over; the case's own progress is applied only once the selection is set.
        fixture.service(ig).setProgress(UploadProgress::idle());
        form().setSelectedPlatforms(c.selected ? QList<Platform>{ig} : QList<Platform>{});
        fixture.service(ig).setProgress(c.progress);
        PlatformCard* shown = card(ig);
        if (c.hovered) {
            // Hover is faked by sending the enter event straight to the card, with no real pointer
            // involved.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(shown, &enter);
        }
        EXPECT_EQ(shown->face(), c.face);
        EXPECT_EQ(shown->isHovered(), c.hovered);
        EXPECT_EQ(shown->accessibleName(), c.name);
        // Only the failed face carries a Copy button.
        EXPECT_EQ(shown->copyButton() != nullptr, c.face == Face::failed);
        // The row is taller while it shows a failure message.
        EXPECT_EQ(shown->height() > PlatformCard::rowHeight, c.face == Face::failed);
        click(shown);
        EXPECT_EQ(form().isSelected(ig), c.selectedAfter);
        EXPECT_EQ(view().run().progressFor(ig).kind(), c.kindAfter);
        // Leaving again so that the next case starts unhovered on the same card.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(shown, &leave);
    }
    // TikTok is never connected: its card only ever asks for the settings.
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
    // Lets the preference change reach the sidebar so that TikTok's card is built before it is
    // clicked.
    processEventsFor(5);
    click(card(tt));
    EXPECT_FALSE(form().isSelected(tt));
    // settingsOpened counts requests to open the settings; a click on TikTok makes exactly one.
    EXPECT_EQ(fixture.settingsOpened, 1);
    EXPECT_EQ(card(tt)->face(), Face::idle);
}

TEST_F(SidebarTest, CopyPutsTheErrorOnTheClipboardAndItsRowGoesAwayLater) {
    const struct {
        std::optional<QString> raw;
        QString copied;
    } cases[] = {
        {std::nullopt, QStringLiteral("Upload refused")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("HTTP 400 {\"error\":1}"), QStringLiteral("HTTP 400 {\"error\":1}")},
    };
    for (const auto& c : cases) {
        // The clipboard is seeded with "before" so that an empty copy, as in the second case, can
        // be told apart from no copy at all.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        fixture.service(yt).setProgress(UploadProgress::failed(QStringLiteral("Upload refused"), c.raw));
        // A QPointer clears itself once its button is destroyed, so the button's lifetime can be
        // watched after the click.
        QPointer<QAbstractButton> copy = card(yt)->copyButton();
        ASSERT_TRUE(copy);
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
        // The copy also dismisses the failure, so the card returns to idle at once.
        EXPECT_EQ(card(yt)->face(), Face::idle);
        // Still alive when its own click returns; gone once the loop runs.
        EXPECT_TRUE(copy);
        // Deleting the button is posted as a DeferredDelete, the event deleteLater uses; only
        // flushing it destroys the button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(copy);
    }
}

TEST_F(SidebarTest, MainButtonFacesAndPresses) {
    QAbstractButton* upload = button(QStringLiteral("upload_button"));
    // With no platform selected the button stays disabled.
    form().setSelectedPlatforms({});
    EXPECT_FALSE(upload->isEnabled());
    fixture.fillForm({ig, yt});
    EXPECT_TRUE(upload->isEnabled());
    EXPECT_EQ(upload->text(), QStringLiteral("Upload"));

    QTest::mouseClick(upload, Qt::LeftButton);
    // While the batch runs, the button gives way to the overall progress bar.
    fixture.settleStarts();
    EXPECT_FALSE(upload->isVisible());
    EXPECT_TRUE(find(QStringLiteral("overall_progress_bar"))->isVisible());
    // 42 s pass before both reports arrive; 10 s more pass afterwards, yet the label reads 42s, so
    // the time shown ends at the last report.
    fixture.scheduler.advance(42s);
    fixture.report(ig, testing::record("done", 100, QString(), QStringLiteral("https://instagram.example/p/1")));
    // An error for YouTube still leads to the "Done" face once every platform has reported.
    fixture.report(yt, testing::record("error", 0, QStringLiteral("Quota"), QString(), QStringLiteral("raw")));
    fixture.scheduler.advance(10s);
    EXPECT_TRUE(upload->isVisible());
    EXPECT_EQ(upload->text(), QStringLiteral("Done \u00B7 42s"));
    EXPECT_EQ(upload->accessibleName(), upload->text());

    // A click on a finished face clears the batch.
    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_EQ(upload->text(), QStringLiteral("Upload"));
    // The second click empties the batch's results and returns the failed YouTube card to idle.
    EXPECT_TRUE(view().run().uploadResults().isEmpty());
    EXPECT_EQ(card(yt)->face(), Face::idle);
}

TEST_F(SidebarTest, DraggingARowReordersWithoutTogglingIt) {
    // TikTok is hidden so that exactly four rows are visible, matching the order asserted below.
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), false);
    processEventsFor(5);
    form().setSelectedPlatforms({fb, ig, li, yt});
    PlatformCard* instagram = card(ig);
    ASSERT_EQ(view().visiblePlatforms(), (QList<Platform>{fb, ig, li, yt}));
    dragOneSlotDown(instagram);
    // While the button is still held, the panels name Instagram as the dragged row.
    EXPECT_EQ(view().panels().draggedPlatform(), ig);
    drop(instagram);
    EXPECT_EQ(view().visiblePlatforms(), (QList<Platform>{fb, li, ig, yt}));
    // The press and release that ended the drag did not count as a click, so Instagram stays
    // selected.
    EXPECT_TRUE(form().isSelected(ig));
    // The rows are laid out in the new order.
    EXPECT_LT(card(li)->y(), card(ig)->y());
    // A click right after the drop changes nothing; later it toggles again.
    click(card(ig));
    EXPECT_TRUE(form().isSelected(ig));
    // By 200 ms after the drop, clicks toggle again.
    fixture.scheduler.advance(200ms);
    click(card(ig));
    EXPECT_FALSE(form().isSelected(ig));
}

TEST_F(SidebarTest, DropZoneDropsClicksAndLocks) {
    QAbstractButton* zone = button(QStringLiteral("video_drop_zone"));
    // A click on the empty box asks for a file.
    click(zone);
    // picker.requests records each request for a file dialog.
    EXPECT_EQ(fixture.picker.requests.size(), 1);

    const QUrl first = fixture.makeFile(QStringLiteral("first.mp4"));
    const QUrl second = fixture.makeFile(QStringLiteral("second.mp4"));
    QMimeData data;
    // Two files are offered; only the first becomes the video, as the wait below shows.
    data.setUrls({first, second});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    // The enter event alone sets the dragging-over state; the drop clears it again.
    EXPECT_TRUE(form().isDraggingOver());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(form().isDraggingOver());
    // The video is taken on a later turn of the event loop, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(processEventsUntil([&] { return form().videoURL() == first; }));
    ASSERT_TRUE(
        processEventsUntil([&] { return window->findChild<QAbstractButton*>(QStringLiteral("video_remove_button")); }));

    // With a video chosen a click picks nothing.
    click(zone);
    EXPECT_EQ(fixture.picker.requests.size(), 1);

    // While uploading: no drop, no remove button, no click.
    form().setSelectedPlatforms({yt});
    form().setTitle(QStringLiteral("T"));
    view().startUpload();
    ASSERT_TRUE(view().run().isUploading(Platform::youtube));
    // Starting the upload hands the remove button to deleteLater; flushing the deferred deletes
    // makes its absence visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->findChild<QAbstractButton*>(QStringLiteral("video_remove_button")));
    QDragEnterEvent lockedEnter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &lockedEnter);
    EXPECT_FALSE(lockedEnter.isAccepted());
    EXPECT_FALSE(form().isDraggingOver());
    QMimeData other;
    // A different file is offered, so that a drop that got through would change the video.
    other.setUrls({second});
    QDropEvent lockedDrop(QPointF(20, 20), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &lockedDrop);
    // Gives any late load a chance to run before the video is checked.
    processEventsFor(20);
    EXPECT_EQ(form().videoURL(), first);
    EXPECT_TRUE(zone->accessibleName().endsWith(QStringLiteral("(locked while uploading)")));
}

TEST_F(SidebarTest, DuringABatchAClickOnAnUnconnectedRowStillOpensItsSettingsTab) {
    // YouTube is outside the batch, and its row is the one clicked next.
    startUpload({ig, li});
    ASSERT_TRUE(view().run().anyUploading());
    click(card(yt));
    EXPECT_EQ(fixture.settingsOpened, 1);
    // The settings open on the clicked platform's tab, stored under selectedTabKey.
    EXPECT_EQ(fixture.preferences.stringValue(SettingsNavigator::selectedTabKey), QStringLiteral("youtube"));
    // Connected rows keep the batch's selection.
    click(card(fb));
    // The click on Facebook during the batch does not add it to the selection.
    EXPECT_EQ(form().selectedPlatforms(), (QList<Platform>{ig, li}));
}

TEST_F(SidebarTest, CardsMenuAndSaveDraftActAlikeByPointerKeysAndScreenReader) {
    for (const Operation how : allOperations()) {
        if (how == Operation::accessibleToggle) continue;  // plain buttons offer Press
        // The selection is read first, so each way of operating is checked as a toggle from
        // whatever state the previous round left.
        const bool selected = form().isSelected(fb);
        operate(card(fb), how);
        EXPECT_EQ(form().isSelected(fb), !selected) << nameOf(how);

        // The first operation opens the menu and the second closes it.
        operate(button(QStringLiteral("menu_button")), how);
        EXPECT_TRUE(view().panels().showSidebarMenu()) << nameOf(how);
        operate(button(QStringLiteral("menu_button")), how);
        EXPECT_FALSE(view().panels().showSidebarMenu()) << nameOf(how);

        // With nothing to save it opens the saved drafts.
        form().setSelectedPlatforms({});
        operate(button(QStringLiteral("save_draft_button")), how);
        EXPECT_EQ(view().panels().activePanelTag(), QStringLiteral("saved")) << nameOf(how);
        // Menu and panel are reset so that the next way of operating starts from the same state.
        view().panels().setShowSidebarMenu(false);
        view().panels().setActivePanelTag(QString());
    }
}

// The swell of a done card is drawn whole over the sidebar, then settles back.
TEST_F(SidebarTest, TheDonePopIsDrawnWholeAndSettles) {
    QWidget* sidebar = find(QStringLiteral("sidebar"));
    QWidget* overlay = find(QStringLiteral("platform_rows_overlay"));
    PlatformCard* shown = card(ig);
    EXPECT_FALSE(overlay->isVisible());
    fixture.service(ig).setProgress(UploadProgress::done(QUrl(QStringLiteral("https://instagram.example/p/1"))));
    // Right after the done state is set the card is at full swell, and the sidebar's host draws it
    // instead of the card itself.
    EXPECT_EQ(shown->doneScale(), PlatformCard::popScale);
    EXPECT_TRUE(shown->drawnByHost());
    // paintedBounds is in the card's own coordinates, which is why it is translated below.
    const QRectF swell = shown->paintedBounds();
    // Too big for the card itself, whole within the layer over the sidebar.
    EXPECT_FALSE(QRectF(shown->rect()).contains(swell));
    EXPECT_TRUE(overlay->isVisible());
    // The overlay covers the sidebar exactly, so sidebar coordinates serve as overlay coordinates.
    EXPECT_EQ(overlay->geometry(), sidebar->rect());
    EXPECT_TRUE(QRectF(overlay->rect()).contains(swell.translated(shown->mapTo(sidebar, QPointF(0, 0)))));

    // After 150 ms the swell has ended at scale 1.0, the card draws itself again and the overlay
    // hides.
    fixture.scheduler.advance(150ms);
    EXPECT_EQ(shown->doneScale(), 1.0);
    EXPECT_FALSE(shown->drawnByHost());
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(SidebarTest, TheDraggedRowIsLiftedWithItsShadowAndTheRowsSettleInTheirSlots) {
    form().setSelectedPlatforms({fb, ig, li, yt});
    QWidget* sidebar = find(QStringLiteral("sidebar"));
    QWidget* overlay = find(QStringLiteral("platform_rows_overlay"));
    PlatformCard* instagram = card(ig);
    dragOneSlotDown(instagram);
    ASSERT_EQ(view().panels().draggedPlatform(), ig);
    // Lift is at its full value 1.0 while the drag is held.
    EXPECT_EQ(instagram->lift(), 1.0);
    EXPECT_TRUE(overlay->isVisible());
    const QRectF lifted = instagram->paintedBounds();
    // The 0.001 allows for floating-point rounding of the scaled width.
    EXPECT_GT(lifted.width(), instagram->width() * (PlatformCard::liftScale - 0.001));
    EXPECT_TRUE(QRectF(overlay->rect()).contains(lifted.translated(instagram->mapTo(sidebar, QPointF(0, 0)))));
    // LinkedIn made room in the slot Instagram left; the others stay in theirs.
    EXPECT_EQ(card(fb)->y(), 0);
    // Slots are 46 apart: 0, 46, 92 and 138; LinkedIn has moved up from 92 to 46 while YouTube
    // keeps 138.
    EXPECT_EQ(card(li)->y(), 46);
    EXPECT_EQ(card(yt)->y(), 138);
    for (const Platform other : {fb, li, yt}) EXPECT_EQ(card(other)->lift(), 0.0);

    drop(instagram);
    EXPECT_EQ(instagram->lift(), 0.0);
    // Dropped, Instagram settles in the third slot, 2 × 46 = 92.
    EXPECT_EQ(instagram->y(), 92);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(SidebarTest, FadesEndWhereTheirStatesSay) {
    // A card's idle look follows its selection.
    form().setSelectedPlatforms({ig});
    // The selection look ends at 1.0 for a selected card and at 0.0 for an unselected one.
    EXPECT_EQ(card(ig)->selectedLook(), 1.0);
    EXPECT_EQ(card(fb)->selectedLook(), 0.0);

    // The uploading card and the overall bar turn red under the pointer, and back.
    startUpload({ig});
    auto* bar = find<OverallProgressBar>(QStringLiteral("overall_progress_bar"));
    // One enter event and one leave event are reused for both the card and the bar.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card(ig), &enter);
    QApplication::sendEvent(bar, &enter);
    EXPECT_EQ(card(ig)->hoverAmount(), 1.0);
    EXPECT_EQ(bar->hoverAmount(), 1.0);
    QApplication::sendEvent(card(ig), &leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(card(ig)->hoverAmount(), 0.0);
    EXPECT_EQ(bar->hoverAmount(), 0.0);
    // Cancelling ends the upload before the draft checks below.
    view().run().cancelPlatform(ig);

    // The bookmark swaps to the filled one once a draft is saved.
    auto* actions = find<ActionArea>(QStringLiteral("action_area"));
    EXPECT_EQ(actions->saveSymbol(), QStringLiteral("bookmark"));
    // The swap completes at once, with its fade value at 1.0.
    view().drafts().setDraftSavedIndicator(true);
    EXPECT_EQ(actions->saveSymbol(), QStringLiteral("bookmark.fill"));
    EXPECT_EQ(actions->saveSymbolSwap(), 1.0);

    // "Copied!" fades in with the copy and out 1.5 s later.
    form().setAppLevelError(QStringLiteral("Quota"));
    auto* copy = find<CopyButton>(QStringLiteral("error_banner_copy"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(copy->copiedLook(), 1.0);
    fixture.scheduler.advance(1500ms);
    EXPECT_EQ(copy->copiedLook(), 0.0);
}

// Four failures with long messages, TikTok and the window's error outgrow the
// 800 by 600 column: the rows scroll between the drop zone and the buttons, and
// every card's message, Copy and dismissal stay within reach.
TEST_F(SidebarTest, FailedCardsThatOutgrowTheColumnStayReachable) {
    // Making TikTok visible adds a fifth row, in its idle face.
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
    const QString message = QStringLiteral(
        "The connection to the upload host was lost before the video was sent. "
        "Check your network and try again.");
    for (const Platform platform : {fb, ig, li, yt}) {
        // Each raw text names its own platform, so a copy can be matched to its card later.
        const QString raw = QStringLiteral("raw ") + rawValue(platform);
        fixture.service(platform).setProgress(UploadProgress::failed(message, raw));
    }
    form().setAppLevelError(message + QStringLiteral(" The relay did not answer either."));
    processEventsFor(20);

    QWidget* sidebar = find(QStringLiteral("sidebar"));
    auto* area = find<PlatformRowsArea>(QStringLiteral("platform_rows_area"));
    QWidget* viewport = area->viewport();
    const auto inSidebar = [sidebar](const QWidget* widget) {
        return QRect(widget->mapTo(sidebar, QPoint(0, 0)), widget->size());
    };
    const QRect shown = inSidebar(viewport);
    // Precondition: if the rows fit, nothing below tests scrolling.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the rows must outgrow the column here";
    EXPECT_FALSE(shown.intersects(inSidebar(find(QStringLiteral("video_drop_zone")))));
    EXPECT_FALSE(shown.intersects(inSidebar(find(QStringLiteral("action_area")))));
    // A card scrolled half out is not drawn over the buttons while it swells.
    area->verticalScrollBar()->setValue(0);
    // With the rows scrolled to the top, the host area that draws swelling cards must end within
    // the viewport.
    EXPECT_LE(area->rows()->hostArea().bottom(), shown.bottom());

    // Shift+Tab from the Upload button walks back into the rows, Copy, card, Copy…;
    // whatever takes the focus is scrolled into view with, for a Copy, at least
    // the first line of its message.
    const auto inView = [viewport](const QWidget* widget, int height) {
        // Checks a strip of the widget's width and the given height from its top edge, so a tall
        // failed card only needs its first rowHeight in view.
        return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), QSize(widget->width(), height)));
    };
    // A screen reader walking down from the window finds it, shown.
    const auto readable = [this](QWidget* widget) {
        QAccessibleInterface* const top = QAccessible::queryAccessibleInterface(window.get());
        QAccessibleInterface* at = QAccessible::queryAccessibleInterface(widget);
        if (!at || at->state().invisible) return false;
        while (at != top) {
            QAccessibleInterface* up = at->parent();
            if (!up || up->indexOfChild(at) < 0) return false;
            at = up;
        }
        return true;
    };
    std::set<Platform> cardsReached, copiesReached;
    button(QStringLiteral("upload_button"))->setFocus(Qt::TabFocusReason);
    // Capped at 20 steps; the loop ends early once all four failed cards and their Copy buttons
    // have had the focus.
    for (int step = 0; step < 20 && (cardsReached.size() < 4 || copiesReached.size() < 4); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        if (auto* shownCard = qobject_cast<PlatformCard*>(focused)) {
            EXPECT_TRUE(inView(shownCard, PlatformCard::rowHeight)) << shownCard->objectName().toStdString();
            // TikTok's card is idle, so only the four failed cards count as reached.
            if (shownCard->face() == Face::failed) cardsReached.insert(shownCard->platform());
        } else if (focused->objectName() == QStringLiteral("card_copy_button")) {
            PlatformCard* owner = nullptr;
            // Walks up the parents until a PlatformCard is found; the button need not be a direct
            // child of its card.
            for (QObject* at = focused; at && !owner; at = at->parent()) owner = qobject_cast<PlatformCard*>(at);
            ASSERT_TRUE(owner);
            auto* text = owner->findChild<QWidget*>(QStringLiteral("card_error_message"));
            EXPECT_TRUE(inView(focused, focused->height())) << owner->objectName().toStdString();
            // For the message, one line height is enough, as the first line must be in view.
            EXPECT_TRUE(inView(text, text->fontMetrics().height())) << owner->objectName().toStdString();
            EXPECT_EQ(focused->accessibleName(), QStringLiteral("Copy %1 error").arg(displayName(owner->platform())));
            EXPECT_TRUE(readable(focused) && readable(owner)) << owner->objectName().toStdString();
            copiesReached.insert(owner->platform());
        }
    }
    EXPECT_EQ(cardsReached, (std::set<Platform>{fb, ig, li, yt}));
    EXPECT_EQ(copiesReached, (std::set<Platform>{fb, ig, li, yt}));
    // The wheel scrolls over the cards.
    area->verticalScrollBar()->setValue(0);
    // An angle delta of -120 is one wheel notch downwards, so the rows scroll down.
    QWheelEvent wheel(QPointF(20, 20), card(ig)->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As the window system delivers it: only a spontaneous wheel travels up from the card it lands on.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(card(ig), &wheel);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    // Made after the form, a Copy still comes right after its own card.
    card(ig)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card(ig), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card(ig)->copyButton());

    // The rows still reorder while scrolled: YouTube's tall card takes TikTok's slot.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_EQ(view().visiblePlatforms(), (QList<Platform>{fb, ig, li, yt, tt}));
    // The 35-point drag is enough for YouTube's taller failed card to pass into TikTok's slot.
    dragOneSlotDown(card(yt));
    drop(card(yt));
    EXPECT_EQ(view().visiblePlatforms(), (QList<Platform>{fb, ig, li, tt, yt}));
    EXPECT_EQ(card(yt)->face(), Face::failed);
    // Lets the short pause after a drop pass, so the operations below are not ignored as clicks
    // are right after a drop.
    fixture.scheduler.advance(200ms);

    // Copy and dismissal by keys and by a screen reader, wherever the card lies.
    const struct {
        Platform platform;
        bool copy;
        Operation how;
    } cases[] = {
        {fb, true, Operation::space},
        {yt, true, Operation::accessiblePress},
        {ig, false, Operation::returnKey},
        {li, false, Operation::accessiblePress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.platform).toStdString() + (c.copy ? " Copy by " : " dismissed by ") + nameOf(c.how));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The cast gives both branches of the conditional a common type.
        operate(c.copy ? card(c.platform)->copyButton() : static_cast<QAbstractButton*>(card(c.platform)), c.how);
        EXPECT_EQ(card(c.platform)->face(), Face::idle);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  c.copy ? QStringLiteral("raw ") + rawValue(c.platform) : QStringLiteral("before"));
        // Flushes the deleted Copy button so that it does not linger into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // With the failures and the window's error gone the rows fit again.
    form().setAppLevelError(std::nullopt);
    processEventsFor(20);
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
}

// Each control Tab reaches, on the sidebar's body and in its menu, looks different
// while it has the focus.
TEST_F(SidebarTest, EveryControlTabReachesShowsItHasTheFocus) {
    // Selection, video, a failed card and the window's error together make every control on the
    // list appear.
    form().setSelectedPlatforms({fb});
    form().setVideoURL(fixture.makeFile(QStringLiteral("clip.mp4")));
    fixture.service(ig).setProgress(UploadProgress::failed(QStringLiteral("The relay went away."), std::nullopt));
    form().setAppLevelError(QStringLiteral("The relay did not answer."));
    ASSERT_TRUE(
        processEventsUntil([&] { return window->findChild<QAbstractButton*>(QStringLiteral("video_remove_button")); }));
    // The window is being worked by the keyboard from here on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* sidebar = find(QStringLiteral("sidebar"));
    // For each child that takes Tab focus and is visible and enabled, compares a grab without the
    // focus to a grab with it; they must differ. It returns the names of the controls checked.
    const auto focusShown = [sidebar] {
        QStringList reached;
        for (QWidget* control : sidebar->findChildren<QWidget*>()) {
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisible() || !control->isEnabled()) continue;
            reached.append(control->objectName());
            // Any focus elsewhere is cleared first, so that the resting grab shows the control
            // without the focus.
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            const QImage resting = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            EXPECT_NE(control->grab().toImage(), resting) << control->objectName().toStdString();
            control->clearFocus();
        }
        return reached;
    };
    const QStringList body = focusShown();
    for (const char* name :
         {"menu_button", "video_drop_zone", "video_remove_button", "platform_card_facebook", "platform_card_instagram",
          "card_copy_button", "error_banner_copy", "upload_button", "save_draft_button"}) {
        // The returned list may hold more names; only these must be among them.
        EXPECT_TRUE(body.contains(QLatin1String(name))) << name;
    }
    view().panels().setShowSidebarMenu(true);
    // Lets the menu be laid out and shown before its controls are checked.
    processEventsFor(20);
    const QStringList menu = focusShown();
    for (const char* name :
         {"menu_button", "menu_saved", "menu_history", "menu_stats", "menu_whatsnew", "menu_error_banner_copy"}) {
        EXPECT_TRUE(menu.contains(QLatin1String(name))) << name;
    }
}

TEST_F(SidebarTest, TabWalksTheCardsInTheOrderTheyAreDrawnAfterOneAppearsOrMoves) {
    form().setSelectedPlatforms({fb});
    fixture.service(ig).setProgress(UploadProgress::failed(QStringLiteral("The relay went away."), std::nullopt));
    // TikTok, stored second, shown only now: made after every other control of the window.
    fixture.preferences.setString(QStringLiteral("platformOrder"),
                                  QStringLiteral("facebook,tiktok,instagram,linkedin,youtube"));
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
    processEventsFor(20);
    ASSERT_EQ(view().visiblePlatforms(), (QList<Platform>{fb, tt, ig, li, yt}));
    // Focuses the start widget, presses Tab the given number of times and records where the focus
    // lands after each press.
    const auto tabsFrom = [](QWidget* start, int steps) {
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget*> reached;
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget());
        }
        return reached;
    };
    // Tab follows the drawn order, not the order of creation, and Instagram's Copy button comes
    // right after Instagram's card.
    EXPECT_EQ(tabsFrom(card(fb), 6), (QList<QWidget*>{card(tt), card(ig), card(ig)->copyButton(), card(li), card(yt),
                                                      button(QStringLiteral("upload_button"))}));

    // Scrolling to the top keeps Facebook's card under the drag.
    find<PlatformRowsArea>(QStringLiteral("platform_rows_area"))->verticalScrollBar()->setValue(0);
    dragOneSlotDown(card(fb));
    drop(card(fb));
    // Waits out the pause after a drop, as in the drag test.
    fixture.scheduler.advance(200ms);
    ASSERT_EQ(view().visiblePlatforms(), (QList<Platform>{tt, fb, ig, li, yt}));
    EXPECT_EQ(tabsFrom(card(tt), 2), (QList<QWidget*>{card(fb), card(ig)}));
}

TEST_F(SidebarTest, MissingVideoErrorIsBoundBothWays) {
    form().setSelectedPlatforms({yt});
    // Upload with no video chosen raises the missing-video error.
    QTest::mouseClick(button(QStringLiteral("upload_button")), Qt::LeftButton);
    EXPECT_TRUE(view().showVideoError());
    QAbstractButton* zone = button(QStringLiteral("video_drop_zone"));
    // The drop zone's accessible name begins with the error text, so a screen reader hears it too.
    EXPECT_TRUE(zone->accessibleName().startsWith(QStringLiteral("VELLOOMAR needs more juice!")));
    // The picker answers the next request with acceptance and this file.
    fixture.picker.answers.append({true, fixture.makeFile(QStringLiteral("clip.mp4"))});
    QTest::mouseClick(button(QStringLiteral("video_browse_button")), Qt::LeftButton);
    // Choosing a file clears the error again, so it is bound in both directions.
    EXPECT_FALSE(view().showVideoError());
    EXPECT_TRUE(form().videoURL());
}

}  // namespace
}  // namespace vellomar::testing
