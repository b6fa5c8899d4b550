/*
 * Drives the shown main window through its fixture. Covers the fixed frame and the panel shown per
 * tag, and the title following batch progress. Covers window shortcuts over a focused text field
 * and a double-click on Upload. Covers status chips, sidebar and banner spacing measured in
 * sidebar coordinates, two-line clamping of long errors, the error banner's plain text and copy
 * button, accessible names and roles, and the menu button swapping the sidebar body. Tests change
 * state through the fixture's services, form, preferences and scheduler, pump events, then read
 * widgets by object name.
 */
#include "main_window_fixture.h"

#include "ui/controls/styled_text_field.h"
#include "ui/main_window/copy_button.h"
#include "ui/main_window/cross_fade.h"
#include "ui/controls/press_scale_button.h"
#include "ui/panels/clamped_label.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

namespace vellomar::testing {
namespace {

using namespace std::chrono_literals;

// Short names for the four platforms keep the calls below on one line.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;

TEST_F(MainWindowTest, FixedFrameAndTheMainAreaByPanelTag) {
    EXPECT_EQ(window->size(), QSize(800, 600));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(find(QStringLiteral("sidebar"))->width(), 267);
    auto* area = find<QStackedWidget>(QStringLiteral("main_area"));
    // 267 plus 533 is 800, so the sidebar and main area fill the width between them.
    EXPECT_EQ(area->width(), 533);
    // QRect's bottom() is inclusive, so 599 is the last row of a 600-pixel window.
    EXPECT_EQ(find(QStringLiteral("status_bar"))->geometry().bottom(), 599);

    const struct {
        const char* tag;
        const char* page;
    } cases[] = {
        {"saved", "vellomar::SavedDraftsPanel"},
        {"stats", "vellomar::StatsPanel"},
        {"history", "vellomar::HistoryPanel"},
        {"whatsnew", "vellomar::WhatsNewPanel"},
        {"Saved", "QScrollArea"},
        {"", "QScrollArea"},
    };
    // "Saved" and the empty tag both fall back to the scroll page, so tag matching is
    // case-sensitive and anything unknown shows the main panel.
    for (const auto& c : cases) {
        view().panels().setActivePanelTag(QString::fromLatin1(c.tag));
        EXPECT_TRUE(area->currentWidget()->inherits(c.page)) << c.tag;
    }
    auto* scroll = find<QScrollArea>(QStringLiteral("main_panel_scroll"));
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowTest, TitleFollowsTheBatch) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellomar"));
    startUpload({ig, yt});
    // Straight after the start the title shows 1%. Then progress of 40 and 60 gives (40 + 60) / 2
    // = 50.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Uploading\u2026 1%"));
    fixture.service(ig).setProgress(UploadProgress::uploading(40, QStringLiteral("m")));
    fixture.service(yt).setProgress(UploadProgress::uploading(60, QStringLiteral("m")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Uploading\u2026 50%"));
    view().run().cancelPlatform(ig);
    view().run().cancelPlatform(yt);
    // With every platform cancelled the batch is over and the plain title returns.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellomar"));
}

TEST_F(MainWindowTest, WindowShortcutsWinOverAFocusedTextField) {
    // The field is a child of the window, so its key presses can reach the window's shortcuts.
    auto* field = new StyledTextField(view(), FormField::title, QStringLiteral("Title"), window.get());
    field->show();
    field->setText(QStringLiteral("keep me"));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    // The fake picker answers the next request with an accepted file.
    fixture.picker.answers.append({true, fixture.makeFile(QStringLiteral("picked.mp4"))});
    // Ctrl+O is pressed on the focused field, yet the window's open action gets it.
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(form().videoURL());
    EXPECT_EQ(form().videoURL()->fileName(), QStringLiteral("picked.mp4"));

    form().setSelectedPlatforms({yt});
    form().setTitle(QStringLiteral("T"));
    QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(view().run().isUploading(Platform::youtube));
    // Ctrl+U started the upload and the field kept its text, so the key was not typed into the
    // field.
    EXPECT_EQ(field->text(), QStringLiteral("keep me"));

    // While uploading, Ctrl+O does not open the picker.
    const auto asked = fixture.picker.requests.size();
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fixture.picker.requests.size(), asked);
}

TEST_F(MainWindowTest, DoubleClickOnUploadDoesNotCancelTheBatchItStarted) {
    fixture.fillForm({yt});
    QAbstractButton* upload = button(QStringLiteral("upload_button"));
    const QPoint at = upload->rect().center();
    // The click point is kept in window coordinates, so the widget under it can be found after the
    // upload swaps the layout.
    const QPoint inWindow = upload->mapTo(window.get(), at);
    QTest::mouseClick(upload, Qt::LeftButton, {}, at);
    ASSERT_TRUE(view().run().isUploading(Platform::youtube));
    // The second press of the double-click lands on whatever now stands there: the bar.
    QWidget* now = window->childAt(inWindow);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->objectName(), QStringLiteral("overall_progress_bar"));
    const QPoint local = now->mapFrom(window.get(), inWindow);
    // The bar must not treat the double-click event as a click, or it would cancel the batch it
    // replaced the button for.
    QTest::mouseDClick(now, Qt::LeftButton, {}, local);
    EXPECT_TRUE(view().run().isUploading(Platform::youtube));

    // A plain click on the bar cancels.
    QTest::mouseClick(now, Qt::LeftButton, {}, local);
    EXPECT_EQ(view().run().progressFor(yt), UploadProgress::cancelled());
}

TEST_F(MainWindowTest, StatusChipsReadConnectionAndProgress) {
    const auto label = [this](Platform platform) {
        // Each chip's label is named with the platform's raw value as suffix.
        return find<QLabel>(QStringLiteral("status_chip_label_") + rawValue(platform))->text();
    };
    EXPECT_EQ(label(ig), QStringLiteral("Connected"));
    // YouTube's account has not been checked yet: the chip claims nothing until it is.
    EXPECT_EQ(label(yt), QStringLiteral("Checking\u2026"));
    const QFuture<void> checked = fixture.service(yt).refreshConfigured();
    ASSERT_TRUE(processEventsUntil([&] { return checked.isFinished(); }));
    // After the check YouTube reads as not connected, since its backend was never marked as
    // configured.
    EXPECT_EQ(label(yt), QStringLiteral("Not connected"));
    // A locked keyring could not tell: the chip says so instead of sending the user to sign in again.
    for (const bool locked : {true, false}) {
        locked ? fixture.secrets->lock() : fixture.secrets->unlock();
        const QFuture<void> again = fixture.service(yt).refreshConfigured();
        ASSERT_TRUE(processEventsUntil([&] { return again.isFinished(); }));
        EXPECT_EQ(label(yt), locked ? QStringLiteral("Keyring locked") : QStringLiteral("Not connected"));
        // A tooltip is there only while locked, and it goes again once the keyring is open.
        EXPECT_EQ(find(QStringLiteral("status_chip_youtube"))->toolTip().isEmpty(), !locked);
    }
    fixture.service(ig).setProgress(UploadProgress::uploading(7, QStringLiteral("m")));
    EXPECT_EQ(label(ig), QStringLiteral("7%"));
    fixture.service(fb).setProgress(UploadProgress::cancelled());
    EXPECT_EQ(label(fb), QStringLiteral("Cancelled"));
    // The chip's accessible name joins the platform and the text its label shows.
    EXPECT_EQ(find(QStringLiteral("status_chip_instagram"))->accessibleName(), QStringLiteral("Instagram: 7%"));

    // Hidden platforms leave the bar; Instagram and YouTube always stay.
    fixture.preferences.setBool(QStringLiteral("platformVisible_facebook"), false);
    fixture.preferences.setBool(QStringLiteral("platformVisible_linkedin"), false);
    fixture.preferences.setBool(QStringLiteral("platformVisible_instagram"), false);
    // Removed chips are deleted later, so flushing deferred deletions makes findChild stop seeing
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("status_chip_facebook")));
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("status_chip_linkedin")));
    // Instagram stays even though its visibility was turned off.
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("status_chip_instagram")));
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("status_chip_youtube")));
}

// Positions of a widget's rectangle in the sidebar's coordinates.
QRect inSidebar(const QWidget* widget, const QWidget* sidebar) {
    // Mapping the origin and keeping the size gives the rectangle relative to the sidebar,
    // whatever the nesting.
    return QRect(widget->mapTo(sidebar, QPoint(0, 0)), widget->size());
}

TEST_F(MainWindowTest, TheSideMenuIsInsetOnceAndTheDonationFaceIsAsWideAsTheEntries) {
    // A donation address must be set before the window is built for the donation entry to appear,
    // so the window is rebuilt.
    fixture.deployment.donationUrl = QStringLiteral("https://donate.example/vellomar");
    // Assigning the new window destroys the one built in SetUp.
    window = std::make_unique<MainWindow>(fixture.environment());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(button(QStringLiteral("menu_button")), Qt::LeftButton);
    // A few event rounds let the menu's layout settle before it is measured.
    processEventsFor(5);
    QWidget* sidebar = find(QStringLiteral("sidebar"));
    int headerBottom = 0;
    for (const char* part : {"header_icon", "wordmark", "menu_button"}) {
        // bottom() + 1 turns the inclusive bottom row into the first row below each header part.
        headerBottom = std::max(headerBottom, inSidebar(find(QString::fromLatin1(part)), sidebar).bottom() + 1);
    }
    const QRect saved = inSidebar(find(QStringLiteral("menu_saved")), sidebar);
    EXPECT_EQ(saved.left(), 14);
    // The sidebar width minus 1 minus right() is the right inset, which must also be 14.
    EXPECT_EQ(sidebar->width() - 1 - saved.right(), 14);
    EXPECT_EQ(saved.top() - headerBottom, 20);

    const QRect whatsNew = inSidebar(find(QStringLiteral("menu_whatsnew")), sidebar);
    const QRect donation =
        inSidebar(find(QStringLiteral("menu_donation")), sidebar).marginsRemoved(PressScaleButton::shadowMargins());
    EXPECT_EQ(donation.left(), saved.left());
    EXPECT_EQ(donation.width(), saved.width());
    // Another minus 1 turns the inclusive bottom into a true gap: 6 pixels between the last entry
    // and the donation face.
    EXPECT_EQ(donation.top() - whatsNew.bottom() - 1, 6);
    EXPECT_EQ(sidebar->height() - 1 - donation.bottom(), 8);
}

TEST_F(MainWindowTest, TheErrorBannerSitsSixBelowTheButtonsAndKeepsFourteenBelowIt) {
    QWidget* sidebar = find(QStringLiteral("sidebar"));
    const QRect upload =
        inSidebar(find(QStringLiteral("upload_button")), sidebar).marginsRemoved(PressScaleButton::shadowMargins());
    // With no error, the upload face sits 14 pixels above the sidebar's bottom edge.
    EXPECT_EQ(sidebar->height() - 1 - upload.bottom(), 14);

    form().setAppLevelError(QStringLiteral("The video file could not be found — it may have been moved or deleted."));
    processEventsFor(5);
    const QRect buttons =
        inSidebar(find(QStringLiteral("upload_button")), sidebar).marginsRemoved(PressScaleButton::shadowMargins());
    const QRect banner = inSidebar(find(QStringLiteral("error_banner")), sidebar);
    // With the banner shown the buttons move up: 6 pixels between their faces and the banner, and
    // 14 below it.
    EXPECT_EQ(banner.top() - buttons.bottom() - 1, 6);
    EXPECT_EQ(sidebar->height() - 1 - banner.bottom(), 14);
    // Its text and Copy line up with the buttons' faces.
    EXPECT_EQ(inSidebar(find(QStringLiteral("error_banner_text")), sidebar).left(), buttons.left());
    EXPECT_EQ(inSidebar(find(QStringLiteral("error_banner_copy")), sidebar).right(),
              inSidebar(find(QStringLiteral("save_draft_button")), sidebar)
                  .marginsRemoved(PressScaleButton::shadowMargins())
                  .right());
}

// Two lines at most, the second ending in "…" when the text goes on.
TEST_F(MainWindowTest, LongErrorsEndTheirSecondLineWithAnEllipsis) {
    const QString longText = QStringLiteral(
        "The relay refused the upload part because its signature had expired while the connection was slow, and "
        "the platform then refused the whole request without saying which field it disliked.");
    // shownLines reports the lines as clamped at the label's current width.
    const auto shown = [](const ClampedLabel* label) { return label->shownLines(label->width()); };
    form().setAppLevelError(longText);
    processEventsFor(5);
    auto* banner = find<ClampedLabel>(QStringLiteral("error_banner_text"));
    QStringList lines = shown(banner);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    // The label's height equals heightForWidth, so the two lines are not clipped.
    EXPECT_EQ(banner->height(), banner->heightForWidth(banner->width()));

    // A failed YouTube upload shows the same long text on its card, which must clamp the same way.
    fixture.service(yt).setProgress(UploadProgress::failed(longText, std::nullopt));
    processEventsFor(5);
    auto* message = find<ClampedLabel>(QStringLiteral("card_error_message"));
    lines = shown(message);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    // The card may give the label more height than it asks for, but never less.
    EXPECT_LE(message->heightForWidth(message->width()), message->height());

    // A short text is shown whole, without an ellipsis.
    form().setAppLevelError(QStringLiteral("Quota reached"));
    processEventsFor(5);
    EXPECT_EQ(shown(banner), QStringList{QStringLiteral("Quota reached")});
}

TEST_F(MainWindowTest, ErrorBannerShowsOutsideTextPlainAndCopiesIt) {
    QWidget* banner = find(QStringLiteral("error_banner"));
    EXPECT_FALSE(banner->isVisible());
    // Markup and an ampersand make the check show the text is not treated as rich text.
    const QString message = QStringLiteral("<b>bold</b> & gone");
    form().setAppLevelError(message);
    EXPECT_TRUE(banner->isVisible());
    auto* text = find<ClampedLabel>(QStringLiteral("error_banner_text"));
    EXPECT_EQ(text->text(), message);
    // Plain-text format shows outside messages literally instead of running them as markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);

    auto* copy = find<CopyButton>(QStringLiteral("error_banner_copy"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied!"));
    // The scheduler is the fixture's clock, so these advances are instant. The label must read
    // Copy 500 ms after a second click made 1000 ms in.
    fixture.scheduler.advance(1000ms);
    QTest::mouseClick(copy, Qt::LeftButton);
    fixture.scheduler.advance(500ms);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));

    form().setAppLevelError(std::nullopt);
    // Clearing the error with nullopt hides the banner.
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(MainWindowTest, ControlsCarryAccessibleNamesAndRoles) {
    const struct {
        const char* name;
        QAccessible::Role role;
        QString accessibleName;
    } cases[] = {
        {"upload_button", QAccessible::Button, QStringLiteral("Upload")},
        {"save_draft_button", QAccessible::Button, QStringLiteral("Save draft")},
        {"menu_button", QAccessible::Button, QStringLiteral("Open menu")},
        {"video_drop_zone", QAccessible::Button, QStringLiteral("Drop video here, or Browse Files\u2026")},
        {"platform_card_instagram", QAccessible::Button, QStringLiteral("Instagram, selected")},
        {"platform_card_youtube", QAccessible::Button, QStringLiteral("YouTube, selected")},
    };
    for (const auto& c : cases) {
        QWidget* widget = find(QString::fromLatin1(c.name));
        ASSERT_TRUE(widget);
        // The accessibility interface shows what assistive tools read: the role and the name
        // below.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(accessible) << c.name;
        EXPECT_EQ(accessible->role(), c.role) << c.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), c.accessibleName) << c.name;
    }
    // Names follow what the controls show.
    fixture.service(ig).setProgress(UploadProgress::uploading(42, QStringLiteral("m")));
    EXPECT_EQ(find(QStringLiteral("platform_card_instagram"))->accessibleName(),
              QStringLiteral("Instagram, uploading, 42%"));
    QTest::mouseClick(button(QStringLiteral("menu_button")), Qt::LeftButton);
    // The menu button's name turns to Close menu while the menu is open.
    EXPECT_EQ(find(QStringLiteral("menu_button"))->accessibleName(), QStringLiteral("Close menu"));
}

// The side menu covers the action area: a failure made in a side panel shows under the menu while it is open.
TEST_F(MainWindowTest, AnErrorShowsUnderTheSideMenuWhileItIsOpen) {
    QTest::mouseClick(button(QStringLiteral("menu_button")), Qt::LeftButton);
    processEventsFor(5);
    QWidget* sidebar = find(QStringLiteral("sidebar"));
    QWidget* banner = find(QStringLiteral("menu_error_banner"));
    EXPECT_FALSE(banner->isVisible());
    const QString message = QStringLiteral(
        "Could not clear the upload history: the upload history database is "
        "read-only (/home/someone/.local/share/Vellomar/upload_analytics.sqlite).");
    form().setAppLevelError(message);
    processEventsFor(5);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(find<ClampedLabel>(QStringLiteral("menu_error_banner_text"))->text(), message);
    const QRect text = inSidebar(find(QStringLiteral("menu_error_banner_text")), sidebar);
    // The menu banner text keeps the menu's 14-pixel inset on the left.
    EXPECT_EQ(text.left(), 14);
    // The banner sits below the last menu entry rather than over it.
    EXPECT_GT(inSidebar(banner, sidebar).top(), inSidebar(find(QStringLiteral("menu_whatsnew")), sidebar).bottom());
    // The text sits 14 pixels above the sidebar's bottom edge.
    EXPECT_EQ(sidebar->height() - 1 - text.bottom(), 14);
    auto* copy = find<CopyButton>(QStringLiteral("menu_error_banner_copy"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);

    form().setAppLevelError(std::nullopt);
    processEventsFor(5);
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(MainWindowTest, MenuButtonSwapsTheSidebarBodyForTheMenu) {
    QWidget* body = find(QStringLiteral("sidebar_body"));
    QTest::mouseClick(button(QStringLiteral("menu_button")), Qt::LeftButton);
    // Opening the menu also selects the saved panel in the main area.
    EXPECT_TRUE(view().panels().showSidebarMenu());
    EXPECT_EQ(view().panels().activePanelTag(), QStringLiteral("saved"));
    EXPECT_FALSE(body->isVisible());
    QTest::mouseClick(button(QStringLiteral("menu_button")), Qt::LeftButton);
    EXPECT_TRUE(body->isVisible());
    // Closing the menu clears the tag, so the main area goes back to the scroll page, as the
    // empty-tag case above shows.
    EXPECT_EQ(view().panels().activePanelTag(), QString());
}

}  // namespace
}  // namespace vellomar::testing
