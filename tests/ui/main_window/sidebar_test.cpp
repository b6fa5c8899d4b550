#include "main_window_fixture.h"

#include "ui/main_window/platform_card.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

namespace vellomar::testing {
namespace {

using namespace std::chrono_literals;
using Face = PlatformCard::Face;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

struct SidebarTest : MainWindowTest {
    PlatformCard* card(Platform platform) {
        return find<PlatformCard>(QStringLiteral("platform_card_") + rawValue(platform));
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20)); }
};

TEST_F(SidebarTest, CardFacesAndWhatAClickOnEachDoes) {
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
        fixture.service(ig).setProgress(UploadProgress::idle());
        form().setSelectedPlatforms(c.selected ? QList<Platform>{ig} : QList<Platform>{});
        fixture.service(ig).setProgress(c.progress);
        PlatformCard* shown = card(ig);
        if (c.hovered) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(shown, &enter);
        }
        EXPECT_EQ(shown->face(), c.face);
        EXPECT_EQ(shown->isHovered(), c.hovered);
        EXPECT_EQ(shown->accessibleName(), c.name);
        EXPECT_EQ(shown->copyButton() != nullptr, c.face == Face::failed);
        // The row is taller while it shows a failure message.
        EXPECT_EQ(shown->height() > PlatformCard::rowHeight, c.face == Face::failed);
        click(shown);
        EXPECT_EQ(form().isSelected(ig), c.selectedAfter);
        EXPECT_EQ(view().progressFor(ig).kind(), c.kindAfter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(shown, &leave);
    }
    // TikTok is never connected: its card only ever asks for the settings.
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
    processEventsFor(5);
    click(card(tt));
    EXPECT_FALSE(form().isSelected(tt));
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
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        fixture.service(yt).setProgress(UploadProgress::failed(QStringLiteral("Upload refused"), c.raw));
        QPointer<QAbstractButton> copy = card(yt)->copyButton();
        ASSERT_TRUE(copy);
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
        EXPECT_EQ(card(yt)->face(), Face::idle);
        // Still alive when its own click returns; gone once the loop runs.
        EXPECT_TRUE(copy);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(copy);
    }
}

TEST_F(SidebarTest, MainButtonFacesAndPresses) {
    QAbstractButton* upload = button(QStringLiteral("upload_button"));
    form().setSelectedPlatforms({});
    EXPECT_FALSE(upload->isEnabled());
    fixture.fillForm({ig, yt});
    EXPECT_TRUE(upload->isEnabled());
    EXPECT_EQ(upload->text(), QStringLiteral("Upload"));

    QTest::mouseClick(upload, Qt::LeftButton);
    fixture.settleStarts();
    EXPECT_FALSE(upload->isVisible());
    EXPECT_TRUE(find(QStringLiteral("overall_progress_bar"))->isVisible());
    fixture.scheduler.advance(42s);
    fixture.report(ig, testing::record("done", 100, QString(), QStringLiteral("https://instagram.example/p/1")));
    fixture.report(yt, testing::record("error", 0, QStringLiteral("Quota"), QString(), QStringLiteral("raw")));
    fixture.scheduler.advance(10s);
    EXPECT_TRUE(upload->isVisible());
    EXPECT_EQ(upload->text(), QStringLiteral("Done \u00B7 42s"));
    EXPECT_EQ(upload->accessibleName(), upload->text());

    // A click on a finished face clears the batch.
    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_EQ(upload->text(), QStringLiteral("Upload"));
    EXPECT_TRUE(view().uploadResults().isEmpty());
    EXPECT_EQ(card(yt)->face(), Face::idle);
}

TEST_F(SidebarTest, DraggingARowReordersWithoutTogglingIt) {
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), false);
    processEventsFor(5);
    form().setSelectedPlatforms({fb, ig, li, yt});
    PlatformCard* instagram = card(ig);
    ASSERT_EQ(view().visiblePlatforms(), (QList<Platform>{fb, ig, li, yt}));
    const QPoint start(30, 20);
    const QPointF startOnScreen = instagram->mapToGlobal(QPointF(start));
    QTest::mousePress(instagram, Qt::LeftButton, {}, start);
    // The drag starts after 10 points; 23 more take the next slot.
    for (int dy = 5; dy <= 35; dy += 5) {
        const QPointF onScreen = startOnScreen + QPointF(0, dy);
        QMouseEvent move(QEvent::MouseMove, instagram->mapFromGlobal(onScreen), onScreen, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(instagram, &move);
    }
    EXPECT_EQ(view().draggedPlatform(), ig);
    QTest::mouseRelease(instagram, Qt::LeftButton, {}, instagram->mapFromGlobal(startOnScreen.toPoint() + QPoint(0, 35)));
    EXPECT_EQ(view().visiblePlatforms(), (QList<Platform>{fb, li, ig, yt}));
    EXPECT_TRUE(form().isSelected(ig));
    // The rows are laid out in the new order.
    EXPECT_LT(card(li)->y(), card(ig)->y());
    // A click right after the drop changes nothing; later it toggles again.
    click(card(ig));
    EXPECT_TRUE(form().isSelected(ig));
    fixture.scheduler.advance(200ms);
    click(card(ig));
    EXPECT_FALSE(form().isSelected(ig));
}

TEST_F(SidebarTest, DropZoneDropsClicksAndLocks) {
    QAbstractButton* zone = button(QStringLiteral("video_drop_zone"));
    // A click on the empty box asks for a file.
    click(zone);
    EXPECT_EQ(fixture.picker.requests.size(), 1);

    const QUrl first = fixture.makeFile(QStringLiteral("first.mp4"));
    const QUrl second = fixture.makeFile(QStringLiteral("second.mp4"));
    QMimeData data;
    data.setUrls({first, second});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    EXPECT_TRUE(form().isDraggingOver());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(form().isDraggingOver());
    ASSERT_TRUE(processEventsUntil([&] { return form().videoURL() == first; }));
    ASSERT_TRUE(processEventsUntil([&] { return window->findChild<QAbstractButton*>(QStringLiteral("video_remove_button")); }));

    // With a video chosen a click picks nothing.
    click(zone);
    EXPECT_EQ(fixture.picker.requests.size(), 1);

    // While uploading: no drop, no remove button, no click.
    form().setSelectedPlatforms({yt});
    form().setTitle(QStringLiteral("T"));
    view().startUpload();
    ASSERT_TRUE(view().ytUploading());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->findChild<QAbstractButton*>(QStringLiteral("video_remove_button")));
    QDragEnterEvent lockedEnter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &lockedEnter);
    EXPECT_FALSE(lockedEnter.isAccepted());
    EXPECT_FALSE(form().isDraggingOver());
    QMimeData other;
    other.setUrls({second});
    QDropEvent lockedDrop(QPointF(20, 20), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &lockedDrop);
    processEventsFor(20);
    EXPECT_EQ(form().videoURL(), first);
    EXPECT_TRUE(zone->accessibleName().endsWith(QStringLiteral("(locked while uploading)")));
}

TEST_F(SidebarTest, MissingVideoErrorIsBoundBothWays) {
    form().setSelectedPlatforms({yt});
    QTest::mouseClick(button(QStringLiteral("upload_button")), Qt::LeftButton);
    EXPECT_TRUE(view().showVideoError());
    QAbstractButton* zone = button(QStringLiteral("video_drop_zone"));
    EXPECT_TRUE(zone->accessibleName().startsWith(QStringLiteral("VELLOOMAR needs more juice!")));
    fixture.picker.answers.append({true, fixture.makeFile(QStringLiteral("clip.mp4"))});
    QTest::mouseClick(button(QStringLiteral("video_browse_button")), Qt::LeftButton);
    EXPECT_FALSE(view().showVideoError());
    EXPECT_TRUE(form().videoURL());
}

}  // namespace
}  // namespace vellomar::testing
