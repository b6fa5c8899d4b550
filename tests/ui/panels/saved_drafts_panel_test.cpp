/*
 * Exercises the saved-drafts panel through a UiFixture that holds the draft store, the main window
 * and a form. Each test saves drafts first and builds the panel afterwards, so the cards come from
 * stored data and are read newest first. The tests check missing-file warnings, detail rows and
 * platform pills. They also check that Edit loads a draft into the form, that Delete and Delete
 * All remove only what they should, and that editing another draft during an upload leaves the
 * running batch tied to the draft it started from.
 */
#include "panel_test_support.h"
#include "platform/file_bookmark.h"
#include "ui/panels/card_list_view.h"
#include "window/draft_list_model.h"
#include "ui/panels/card_frame.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/platform_pill_view.h"
#include "ui/panels/saved_draft_card.h"
#include "ui/panels/saved_drafts_panel.h"
#include "ui_fixture.h"

#include <QLayout>
#include <QPushButton>

namespace vellomar::testing {
namespace {

struct SavedDraftsPanelTest : ::testing::Test {
    // Builds a draft dated 09:00 UTC on the given day of May 2026. The day sets the card order,
    // since the panel lists the newest first.
    Draft draft(const QString& title, const QStringList& platforms, int day) {
        Draft result;
        result.date = QDateTime(QDate(2026, 5, day), QTime(9, 0), Qt::UTC);
        result.title = title;
        result.platforms = platforms;
        return result;
    }

    // A bookmark of a real file, then optionally the file taken away.
    QByteArray bookmark(const QString& name, bool thenRemoved = false) {
        // The bookmark is taken while the file still exists, so removing the file afterwards
        // leaves a bookmark that points at nothing. The test relies on this to produce the
        // missing-file warning.
        const QString path = ui.makeFile(name).toLocalFile();
        // The optional is dereferenced on the assumption that bookmarking a file that was just
        // created succeeds.
        const QByteArray bytes = *FileBookmark::create(path);
        if (thenRemoved) QFile::remove(path);
        return bytes;
    }

    // Returns the new draft's id by dereferencing the optional the store returns, so a failed save
    // cannot go unnoticed here.
    qint64 save(const Draft& draft) { return *ui.drafts.save(draft); }

    SavedDraftCard* card(SavedDraftsPanel& panel, int slot) {
        // Slots count from the top of the built list. qobject_cast yields null if that slot is not
        // a SavedDraftCard.
        return qobject_cast<SavedDraftCard*>(panel.list()->cardAt(slot));
    }

    static QString video(const SavedDraftCard* card) {
        return card->findChild<QLabel*>(QStringLiteral("saved_video"))->text();
    }

    static QStringList details(const SavedDraftCard* card) {
        QStringList result;
        // Collects the accessible names in child order, giving one "LABEL: value" string per
        // detail row, such as "TITLE: Gone cover".
        for (const ClampedLabel* value : card->findChildren<ClampedLabel*>(QStringLiteral("saved_detail_value"))) {
            result.append(value->accessibleName());
        }
        return result;
    }

    UiFixture ui;
};

TEST_F(SavedDraftsPanelTest, CardsWarnAboutMovedFilesAndListWhatEachDraftHolds) {
    Draft present = draft(QStringLiteral("Present"), {"linkedin", "youtube", "facebook"}, 1);
    present.videoFileName = QStringLiteral("clip.mp4");
    present.videoBookmark = bookmark(QStringLiteral("clip.mp4"));
    present.caption = QStringLiteral("Hello");
    present.description = QStringLiteral("Long description");
    present.tags = QStringLiteral("a, b");
    // With the title cleared, the TITLE row shows the dash placeholder that the expected details
    // below look for.
    present.title = QString();
    save(present);

    Draft movedVideo = draft(QStringLiteral("Moved"), {"instagram"}, 2);
    movedVideo.videoFileName = QStringLiteral("gone.mp4");
    // The file is removed after bookmarking, so this card must report missing files even though it
    // still shows the saved name.
    movedVideo.videoBookmark = bookmark(QStringLiteral("gone.mp4"), true);
    save(movedVideo);

    Draft nameOnly = draft(QStringLiteral("Name only"), {"tiktok", "youtube"}, 3);
    // This draft has a file name but no bookmark. The expectations below show that a name alone is
    // neither flagged as missing nor shown as a saved video.
    nameOnly.videoFileName = QStringLiteral("named.mp4");
    save(nameOnly);

    Draft goneCover = draft(QStringLiteral("Gone cover"), {"facebook"}, 4);
    goneCover.coverFileName = QStringLiteral("cover.jpg");
    goneCover.coverBookmark = bookmark(QStringLiteral("cover.jpg"), true);
    save(goneCover);

    SavedDraftsPanel panel(ui.environment());
    showPanel(panel);
    ASSERT_EQ(panel.list()->builtCount(), 4);
    // The missing-file flags are read only after this wait, which comes after the four cards
    // exist.
    waitForFileChecks();

    // Newest first.
    SavedDraftCard* cover = card(panel, 0);
    // Day 4 is the newest, so slot 0 holds the gone-cover draft. A missing file widens its border
    // to 1.5, against 1.0 on the intact card checked further down.
    EXPECT_TRUE(cover->filesMissing());
    EXPECT_EQ(cover->borderWidth(), 1.5);
    EXPECT_EQ(video(cover), QStringLiteral("No video saved"));
    cover->setExpanded(true);
    // In these expectations the caption falls back to a dash and the cover row names the file even
    // though it is gone. Description and tag rows appear only on the draft that set them.
    EXPECT_EQ(details(cover), (QStringList{"TITLE: Gone cover", "CAPTION: —", "COVER PHOTO: cover.jpg"}));

    SavedDraftCard* named = card(panel, 1);
    EXPECT_FALSE(named->filesMissing());
    EXPECT_FALSE(named->findChild<QWidget*>(QStringLiteral("saved_warning"))->isVisible());
    EXPECT_EQ(video(named), QStringLiteral("No video saved"));
    // The draft lists tiktok before youtube but the pills read YT then TI, so pills follow a fixed
    // platform order rather than the draft's own order.
    EXPECT_EQ(texts(direct<QLabel>(named)).mid(0, 2), (QStringList{"YT", "TI"}));

    SavedDraftCard* moved = card(panel, 2);
    EXPECT_TRUE(moved->filesMissing());
    EXPECT_TRUE(moved->findChild<QWidget*>(QStringLiteral("saved_warning"))->isVisible());
    EXPECT_EQ(video(moved), QStringLiteral("gone.mp4"));
    moved->setExpanded(true);
    // No TITLE row is expected for this Instagram-only draft, while the drafts aimed at YouTube or
    // Facebook do get one.
    EXPECT_EQ(details(moved), (QStringList{"CAPTION: —", "COVER PHOTO: None"}));

    SavedDraftCard* fine = card(panel, 3);
    EXPECT_FALSE(fine->filesMissing());
    EXPECT_EQ(fine->borderWidth(), 1.0);
    EXPECT_EQ(video(fine), QStringLiteral("clip.mp4"));
    QStringList pills;
    for (const PlatformPillView* pill : direct<PlatformPillView>(fine)) pills.append(pill->text());
    // The order is the same fixed one: facebook, linkedin, youtube become FB, in, YT regardless of
    // how the draft listed them.
    EXPECT_EQ(pills, (QStringList{"FB", "in", "YT"}));
    EXPECT_FALSE(fine->findChild<QWidget*>(QStringLiteral("saved_details"))->isVisible());
    // The other cards were expanded with setExpanded. This one goes through the chevron button to
    // check that a real click also reveals the hidden details.
    QTest::mouseClick(fine->findChild<QAbstractButton*>(QStringLiteral("saved_chevron")), Qt::LeftButton);
    EXPECT_EQ(details(fine), (QStringList{"TITLE: —", "CAPTION: Hello", "DESCRIPTION: Long description", "TAGS: a, b",
                                          "COVER PHOTO: None"}));
    // Every value starts 6 after a label frame of 76, however wide its label.
    fine->findChild<QWidget*>(QStringLiteral("saved_details"))->layout()->activate();
    for (const ClampedLabel* value : fine->findChildren<ClampedLabel*>(QStringLiteral("saved_detail_value"))) {
        EXPECT_EQ(value->x(), 76 + 6) << value->accessibleName().toStdString();
    }
}

TEST_F(SavedDraftsPanelTest, EditLoadsTheDraftAndDeleteRemovesOnlyItsCard) {
    // Day 2 makes Second the newer draft, so it sits in slot 0 and First sits in slot 1.
    const qint64 first = save(draft(QStringLiteral("First"), {"youtube"}, 1));
    const qint64 second = save(draft(QStringLiteral("Second"), {"youtube"}, 2));
    ContentView& window = ui.window();
    // The menu is opened and a panel tag is set first, so that the test can show Edit closes both.
    window.panels().setShowSidebarMenu(true);
    window.panels().setActivePanelTag(QStringLiteral("saved"));

    SavedDraftsPanel panel(ui.environment());
    showPanel(panel);
    QTest::mouseClick(card(panel, 1)->findChild<QPushButton*>(QStringLiteral("saved_edit")), Qt::LeftButton);
    EXPECT_EQ(ui.form().title(), QStringLiteral("First"));
    EXPECT_EQ(window.drafts().currentDraftID(), first);
    EXPECT_FALSE(window.panels().showSidebarMenu());
    EXPECT_EQ(window.panels().activePanelTag(), QString());

    // Deleting another draft keeps the one being edited.
    QTest::mouseClick(card(panel, 0)->findChild<QAbstractButton*>(QStringLiteral("saved_delete")), Qt::LeftButton);
    // Events are processed before checking the store and model, so that the removal has reached
    // them.
    QApplication::processEvents();
    EXPECT_EQ(ui.drafts.drafts().size(), 1);
    // The draft that survives is First, the one loaded in the form, and its id stays current.
    EXPECT_FALSE(ui.drafts.drafts().first().id == second);
    EXPECT_EQ(panel.model()->rowCount(), 1);
    EXPECT_EQ(window.drafts().currentDraftID(), first);

    // Deleting the loaded one forgets it and leaves the empty state.
    QTest::mouseClick(card(panel, 0)->findChild<QAbstractButton*>(QStringLiteral("saved_delete")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window.drafts().currentDraftID(), std::nullopt);
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("empty_line"))->text(), QStringLiteral("No drafts saved yet"));
}

TEST_F(SavedDraftsPanelTest, DeleteAllAsksFirst) {
    save(draft(QStringLiteral("One"), {"youtube"}, 1));
    save(draft(QStringLiteral("Two"), {"youtube"}, 2));
    SavedDraftsPanel panel(ui.environment());
    showPanel(panel);
    auto* deleteAll = panel.findChild<QPushButton*>(QStringLiteral("panel_action"));
    ASSERT_EQ(deleteAll->text(), QStringLiteral("Delete All"));

    QTest::mouseClick(deleteAll, Qt::LeftButton);
    // The click alone deletes nothing: both drafts stay until the confirmation is answered.
    EXPECT_EQ(ui.drafts.drafts().size(), 2);
    // Refusing the confirmation must also leave both drafts in place.
    answerConfirmation(&panel, QStringLiteral("Delete all saved drafts?"), false);
    EXPECT_EQ(ui.drafts.drafts().size(), 2);

    QTest::mouseClick(deleteAll, Qt::LeftButton);
    answerConfirmation(&panel, QStringLiteral("Delete all saved drafts?"), true);
    EXPECT_TRUE(ui.drafts.drafts().isEmpty());
    EXPECT_TRUE(panel.showsEmptyState());
}

// "Edit Post" while an upload runs fills the form with the other draft; the
// batch finishes with the platforms and the draft it was started from, and
// only that draft goes.
TEST_F(SavedDraftsPanelTest, EditDuringAnUploadKeepsTheUploadedDraftForTheBatch) {
    ui.connectAll();
    ui.fillForm({Platform::youtube});
    ContentView& window = ui.window();
    // Saving the filled form makes its draft current. That id is the one the upload batch is
    // started from.
    window.drafts().saveDraft(false);
    const qint64 uploaded = *window.drafts().currentDraftID();
    const qint64 other = save(draft(QStringLiteral("Other"), {"instagram"}, 9));
    ASSERT_NE(uploaded, other);
    // The upload starts while the uploaded draft is current, and settleStarts lets it get under
    // way before the panel is opened.
    window.startUpload();
    ui.settleStarts();
    ASSERT_TRUE(window.run().anyUploading());

    SavedDraftsPanel panel(ui.environment());
    showPanel(panel);
    SavedDraftCard* otherCard = nullptr;
    // The card is found by id rather than by slot, so the test does not depend on how the two
    // drafts' dates sort.
    for (int slot = 0; slot < panel.list()->builtCount(); ++slot) {
        if (card(panel, slot)->draft().id == other) otherCard = card(panel, slot);
    }
    ASSERT_NE(otherCard, nullptr);
    QTest::mouseClick(otherCard->findChild<QPushButton*>(QStringLiteral("saved_edit")), Qt::LeftButton);
    EXPECT_EQ(ui.form().title(), QStringLiteral("Other"));
    EXPECT_EQ(window.drafts().currentDraftID(), other);

    // A "done" report for the only platform finishes the batch and records exactly one history
    // event. Only the uploaded draft is removed, and the edited draft stays current.
    ui.report(Platform::youtube, record("done", 100, QString(), QStringLiteral("https://www.youtube.com/watch?v=1")));
    ASSERT_EQ(ui.history.events().size(), 1);
    QList<qint64> left;
    for (const Draft& kept : ui.drafts.drafts()) left.append(*kept.id);
    EXPECT_EQ(left, QList<qint64>{other});
    EXPECT_EQ(window.drafts().currentDraftID(), other);
}

}  // namespace
}  // namespace vellomar::testing
