/*
 * Tests QuitGuard, which stands between a quit request and the exit. With nothing uploading,
 * Ctrl+Q or closing the window quits at once; while uploads run it asks, Keep Uploading is the
 * default, and Quit and Cancel cancels the running platforms, records the batch and quits.
 * quitWithoutAsking, the path a signal takes, exits past any question, and with a tray a close
 * hides the window. The fixture counts quits and exits through the two callbacks instead of ending
 * the process.
 */
#include "app/quit_guard.h"
#include "main_window_fixture.h"
#include "ui/controls/styled_text_field.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

namespace vellomar::testing {
namespace {

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, yt = Platform::youtube;

// The main window with the guard the application puts on it; a quit only counts here.
struct QuitGuardTest : MainWindowTest {
    void TearDown() override {
        // The guard is destroyed first, while the window and environment it was built over still
        // exist.
        guarded.reset();
        MainWindowTest::TearDown();
    }

    QuitGuard& guard(bool hidesToTray = false) {
        // Built on the first call only; later calls ignore hidesToTray, so a test needing the tray
        // makes its first call with true.
        if (!guarded) {
            UiEnvironment environment = fixture.environment();
            // Bringing the window back, as the tray's quit does, shows this test's window.
            environment.showMainWindow = [this] { window->show(); };
            guarded = std::make_unique<QuitGuard>(
                environment, *window, hidesToTray, [this] { ++quits; }, [this] { ++exits; });
        }
        return *guarded;
    }

    QMessageBox* question() {
        QMessageBox* box = guard().question();
        // A box that exists but is hidden counts as none, so a dismissed question reads as
        // nullptr.
        return box && box->isVisible() ? box : nullptr;
    }
    // Meant for use only while a question is open, since question() returns nullptr otherwise.
    QAbstractButton* answer(const char* name) { return question()->findChild<QAbstractButton*>(name); }

    // Instagram done; Facebook and YouTube still running.
    void uploadsRunning() {
        startUpload({fb, ig, yt});
        fixture.report(ig, record("done", 100, {}, QStringLiteral("https://www.instagram.com/reel/1/")));
        // Instagram reported done leaves just Facebook and YouTube uploading, the two the question
        // names.
        ASSERT_TRUE(view().run().isUploading(Platform::facebook) && view().run().isUploading(Platform::youtube));
    }

    void quitWithoutAsking(bool questionOpen) {
        startUpload({fb, ig, yt});
        // Instagram failing instead of finishing puts it in the event's failed platforms, apart
        // from the two cancelled.
        fixture.report(ig, record("failed", 0, QStringLiteral("Instagram refused the reel.")));
        ASSERT_TRUE(view().run().isUploading(Platform::facebook) && view().run().isUploading(Platform::youtube));
        if (questionOpen) {
            guard().requestQuit();
            ASSERT_TRUE(question());
        }
        guard().quitWithoutAsking();
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(quits, 0);
        // No box remains among the window's children, whether or not one was open before.
        EXPECT_TRUE(window->findChildren<QMessageBox*>().isEmpty());
        ASSERT_EQ(fixture.history.events().size(), 1);
        const UploadEvent& event = fixture.history.events().first();
        EXPECT_EQ(QSet<QString>(event.cancelledPlatforms.begin(), event.cancelledPlatforms.end()),
                  (QSet<QString>{QStringLiteral("facebook"), QStringLiteral("youtube")}));
        EXPECT_EQ(event.failedPlatforms, QStringList{QStringLiteral("instagram")});
    }

    std::unique_ptr<QuitGuard> guarded;
    int quits = 0;
    int exits = 0;
};

TEST_F(QuitGuardTest, CtrlQAndClosingQuitAtOnceWhileNothingUploads) {
    guard();
    auto* field = new StyledTextField(view(), FormField::title, QStringLiteral("Title"), window.get());
    field->show();
    field->setFocus();
    // Pressed inside a focused text field, Ctrl+Q still reaches the guard and quits at once.
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    window->close();
    // Closing the window takes the same way and counts a second quit, still without a question.
    EXPECT_EQ(quits, 2);
    EXPECT_EQ(question(), nullptr);
}

TEST_F(QuitGuardTest, WhileUploadingItAsksAndKeepUploadingIsTheDefault) {
    uploadsRunning();
    guard();
    window->close();
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->text(), QStringLiteral("Uploads are still running"));
    EXPECT_EQ(question()->informativeText(),
              QStringLiteral("Facebook and YouTube are still uploading. Quitting now cancels these uploads."));
    EXPECT_EQ(question()->defaultButton()->text(), QStringLiteral("Keep Uploading"));
    EXPECT_EQ(answer("confirm_action")->text(), QStringLiteral("Quit and Cancel"));
    // Asking again raises the same question.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    // A second Ctrl+Q with the question open leaves one box, not two.
    EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1);

    // Escape takes the default: no quit, the window stays, both uploads go on and nothing is
    // recorded.
    QTest::keyClick(question(), Qt::Key_Escape);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(view().run().isUploading(Platform::facebook) && view().run().isUploading(Platform::youtube));
    EXPECT_TRUE(fixture.history.events().isEmpty());
}

TEST_F(QuitGuardTest, QuitAndCancelCancelsTheUploadsRecordsThemAndQuits) {
    uploadsRunning();
    guard();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(question());
    QTest::mouseClick(answer("confirm_action"), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(fixture.service(fb).progress(), UploadProgress::cancelled());
    EXPECT_EQ(fixture.service(yt).progress(), UploadProgress::cancelled());
    ASSERT_EQ(fixture.history.events().size(), 1);
    const UploadEvent& event = fixture.history.events().first();
    EXPECT_EQ(QSet<QString>(event.cancelledPlatforms.begin(), event.cancelledPlatforms.end()),
              (QSet<QString>{QStringLiteral("facebook"), QStringLiteral("youtube")}));
    EXPECT_TRUE(event.failedPlatforms.isEmpty());
    // The Instagram URL reported before the quit is kept in the recorded event.
    EXPECT_TRUE(event.instagramURL.has_value());
}

// A signal's quit: no question stays, the batch is kept as it stood, and the application exits.
TEST_F(QuitGuardTest, QuittingWithoutAskingCancelsRecordsAndExits) { quitWithoutAsking(false); }
// Here the signal's quit arrives while the question is already open.
TEST_F(QuitGuardTest, QuittingWithoutAskingGoesPastAnOpenQuestion) { quitWithoutAsking(true); }

TEST_F(QuitGuardTest, WithATrayClosingHidesAndTheTraysQuitBringsTheWindowBackToAsk) {
    uploadsRunning();
    guard(true);
    window->close();
    // With a tray, closing hides the window and asks nothing, even with uploads running.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(question(), nullptr);
    guard().requestQuit();
    // The tray's quit shows the window through showMainWindow before it asks.
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(question());
    EXPECT_EQ(quits, 0);
}

}  // namespace
}  // namespace vellomar::testing
