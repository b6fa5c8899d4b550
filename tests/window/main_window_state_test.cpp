/*
 * Tests MainWindowState, the layer between the window's button, rows and title and the upload run
 * underneath. It covers overall progress and the window title, the main button's faces, row
 * selection, drag reordering with real row heights, the menu and draft buttons, and the history
 * written when a batch ends. A ManualScheduler drives time, so durations and the post-drag pause
 * move only when a test advances it. Tests that loop over cases build a fresh fixture and state
 * each round, so no batch carries into the next case.
 */
#include "window_fixture.h"

#include "core/settings_navigator.h"
#include "window/main_window_state.h"
#include "window/platform_order.h"
#include "window/row_reorder.h"
#include "window/status_chip.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using namespace std::chrono_literals;
using testing::WindowFixture;
using Face = MainWindowState::MainButtonFace;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube,
                   tt = Platform::tiktok;

BackendProgress done(const char* url) { return testing::record("done", 100, QString(), QString::fromUtf8(url)); }

BackendProgress failed(const char* message) {
    return testing::record("error", 0, QString::fromUtf8(message), QString(), QString::fromUtf8(message));
}

UploadProgress uploading(int percent) { return UploadProgress::uploading(percent, QStringLiteral("Uploading")); }

class MainWindowStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.connectAll();
        // Makes the TikTok row visible for these tests; the drag test turns it off again to get
        // four rows.
        fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
        // Counts each request to open settings, which the row selection tests compare against.
        QObject::connect(&settings, &SettingsNavigator::openRequested, [this] { ++settingsOpened; });
    }

    // Lets the services read the stored accounts.
    void refreshConnections() {
        for (const Platform platform : {fb, ig, li, yt}) {
            // Each refresh finishes asynchronously, so the event loop is spun until it does and
            // platformIsConfigured then reflects the stored accounts.
            const QFuture<void> refreshed = fixture.service(platform).refreshConfigured();
            ASSERT_TRUE(testing::processEventsUntil([&] { return refreshed.isFinished(); }));
        }
    }

    MainWindowState& state() {
        // Built on first use, after SetUp and anything a test does before its first call.
        if (!state_) {
            state_ = std::make_unique<MainWindowState>(fixture.window(), fixture.scheduler, settings);
        }
        return *state_;
    }
    ContentView& window() { return fixture.window(); }

    void start(const QList<Platform>& platforms) {
        // The state exists before the form is filled and the button pressed; settleStarts then
        // lets each started service begin before the test continues.
        state();
        fixture.fillForm(platforms);
        state().pressMainButton();
        fixture.settleStarts();
    }

    WindowFixture fixture;
    // Declared after fixture, since members are built in declaration order and this needs the
    // fixture's preferences.
    SettingsNavigator settings{fixture.preferences};
    std::unique_ptr<MainWindowState> state_;
    int settingsOpened = 0;
};

// Overall is the mean percent of the selected platforms: done, failed and cancelled count 100, and
// idle TikTok counts 0. So (100 + 41) / 2 gives 70 and 51 / 2 gives 25. The title shows a
// percentage only while something uploads, using the higher of the mean and the stored peak; 0
// shows the plain app name.
TEST_F(MainWindowStateTest, OverallProgressAndTitle) {
    const struct {
        QList<std::pair<Platform, UploadProgress>> selected;
        int peak;
        int overall;
        QString title;
    } cases[] = {
        {{}, 0, 0, QStringLiteral("Vellomar")},
        {{{yt, UploadProgress::done(std::nullopt)}, {ig, uploading(41)}}, 0, 70, QStringLiteral("Uploading\u2026 70%")},
        {{{fb, UploadProgress::cancelled()}, {li, UploadProgress::failed(QStringLiteral("x"), std::nullopt)}},
         0,
         100,
         QStringLiteral("Vellomar")},
        // TikTok has no upload of its own but counts in the divisor.
        {{{ig, uploading(0)}, {tt, UploadProgress::idle()}}, 0, 0, QStringLiteral("Vellomar")},
        {{{ig, uploading(0)}, {tt, UploadProgress::idle()}}, 1, 0, QStringLiteral("Uploading\u2026 1%")},
        {{{ig, uploading(51)}, {tt, UploadProgress::idle()}}, 0, 25, QStringLiteral("Uploading\u2026 25%")},
        // The peak of the batch wins over a lower mean.
        {{{ig, uploading(30)}, {yt, uploading(30)}}, 55, 30, QStringLiteral("Uploading\u2026 55%")},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case keeps one case's progress and peak out of the next; the
        // settings navigator is still the test's own.
        WindowFixture fresh;
        fresh.connectAll();
        fresh.preferences.setBool(QStringLiteral("platformVisible_tiktok"), true);
        MainWindowState fresh_state(fresh.window(), fresh.scheduler, settings);
        QList<Platform> selection;
        for (const auto& [platform, progress] : c.selected) {
            selection.append(platform);
            // TikTok has no service to set, so it only joins the selection.
            if (platform != tt) {
                fresh.service(platform).setProgress(progress);
            }
        }
        fresh.form().setSelectedPlatforms(selection);
        fresh.window().run().setPeakProgress(c.peak);
        EXPECT_EQ(fresh_state.overallProgress(), c.overall) << c.title.toStdString();
        EXPECT_EQ(fresh_state.windowTitle(), c.title) << c.overall;
    }
}

// displayedProgress never falls during a batch: 40, then 55, then 55 again when both drop to 30.
// Once both report done, the display and the peak return to 0 and the title to the app name.
TEST_F(MainWindowStateTest, BarOnlyRisesWhileUploadingAndReturnsToZeroAtTheEnd) {
    start({ig, yt});
    // Right after dispatch the title already reads 1%, not the plain app name.
    EXPECT_EQ(state().windowTitle(), QStringLiteral("Uploading\u2026 1%"));
    QList<int> shown;
    for (const auto& [igPercent, ytPercent] : {std::pair{40, 40}, {55, 55}, {30, 30}}) {
        fixture.service(ig).setProgress(uploading(igPercent));
        fixture.service(yt).setProgress(uploading(ytPercent));
        shown.append(window().run().displayedProgress());
    }
    EXPECT_EQ(shown, (QList<int>{40, 55, 55}));
    EXPECT_EQ(state().windowTitle(), QStringLiteral("Uploading\u2026 55%"));
    fixture.report(ig, done("https://instagram.example/p/1"));
    fixture.report(yt, done("https://youtube.example/v/1"));
    EXPECT_EQ(window().run().displayedProgress(), 0);
    EXPECT_EQ(window().run().peakProgress(), 0);
    EXPECT_EQ(state().windowTitle(), QStringLiteral("Vellomar"));
}

// Each case runs a 65-second batch, shown as 1m 5s. All successes give Done and all failures give
// Failed. A success mixed with a failure or a cancellation is partial, and all cancelled reads
// Cancelled with no duration.
TEST_F(MainWindowStateTest, MainButtonFacesAndTheirDurationsStopAtTheBatchEnd) {
    enum Outcome { ok, fail, cancel };
    const struct {
        QList<std::pair<Platform, Outcome>> outcomes;
        Face face;
        QString symbol;
        QString text;
    } cases[] = {
        {{{ig, ok}, {yt, ok}},
         Face::success,
         QStringLiteral("checkmark.circle.fill"),
         QStringLiteral("Done \u00B7 1m 5s")},
        {{{ig, fail}, {yt, fail}},
         Face::failed,
         QStringLiteral("xmark.circle.fill"),
         QStringLiteral("Failed \u00B7 1m 5s")},
        {{{ig, ok}, {yt, fail}},
         Face::partial,
         QStringLiteral("exclamationmark.circle.fill"),
         QStringLiteral("Done \u00B7 1m 5s")},
        {{{ig, ok}, {yt, cancel}},
         Face::partial,
         QStringLiteral("exclamationmark.circle.fill"),
         QStringLiteral("Done \u00B7 1m 5s")},
        {{{ig, cancel}, {yt, cancel}},
         Face::cancelled,
         QStringLiteral("xmark.circle.fill"),
         QStringLiteral("Cancelled")},
    };
    for (const auto& c : cases) {
        WindowFixture fresh;
        fresh.connectAll();
        MainWindowState fresh_state(fresh.window(), fresh.scheduler, settings);
        EXPECT_EQ(fresh_state.mainButtonFace(), Face::idle);
        fresh.fillForm({ig, yt});
        EXPECT_EQ(fresh_state.mainButtonText(), QStringLiteral("Upload"));
        EXPECT_EQ(fresh_state.mainButtonSymbol(), QStringLiteral("arrow.up.circle.fill"));
        fresh_state.pressMainButton();
        fresh.settleStarts();
        EXPECT_TRUE(fresh_state.showsOverallBar());
        // Time passes before the outcomes, so the duration covers start to end: 65 s shows as 1m
        // 5s.
        fresh.scheduler.advance(65s);
        for (const auto& [platform, outcome] : c.outcomes) {
            if (outcome == ok) {
                fresh.report(platform, done("https://example.com/1"));
            } else if (outcome == fail) {
                fresh.report(platform, failed("Nope"));
            } else {
                fresh.window().run().cancelPlatform(platform);
            }
        }
        // Time passing after the end does not lengthen the label.
        fresh.scheduler.advance(2s);
        EXPECT_FALSE(fresh_state.showsOverallBar());
        EXPECT_EQ(fresh_state.mainButtonFace(), c.face) << c.text.toStdString();
        EXPECT_EQ(fresh_state.mainButtonSymbol(), c.symbol) << c.text.toStdString();
        EXPECT_EQ(fresh_state.mainButtonText(), c.text);
        // The button stays enabled on a finished face, since pressing it is how the batch is
        // cleared.
        EXPECT_TRUE(fresh_state.mainButtonEnabled());

        // A press on a finished face clears the batch.
        fresh_state.pressMainButton();
        EXPECT_EQ(fresh_state.mainButtonFace(), Face::idle);
        EXPECT_TRUE(fresh.window().run().uploadResults().isEmpty());
        EXPECT_EQ(fresh.window().run().progressFor(ig), UploadProgress::idle());
    }
}

// Once the only failed or cancelled row is dismissed, just a success remains and the face reads
// idle rather than done. One press then starts a new batch that includes YouTube again.
TEST_F(MainWindowStateTest, DismissingTheOnlyFailureOrCancellationLeavesTheIdleButtonThatUploadsAtOnce) {
    enum Outcome { fail, cancel };
    for (const Outcome outcome : {fail, cancel}) {
        WindowFixture fresh;
        fresh.connectAll();
        MainWindowState fresh_state(fresh.window(), fresh.scheduler, settings);
        fresh.fillForm({ig, yt});
        fresh_state.pressMainButton();
        fresh.settleStarts();
        fresh.report(ig, done("https://example.com/1"));
        if (outcome == fail) {
            fresh.report(yt, failed("Nope"));
        } else {
            fresh.window().run().cancelPlatform(yt);
        }
        ASSERT_EQ(fresh_state.mainButtonFace(), Face::partial);
        // A click on the card (or its Copy) dismisses the result.
        fresh.window().run().resetProgress(yt);
        EXPECT_EQ(fresh_state.mainButtonFace(), Face::idle) << outcome;
        EXPECT_EQ(fresh_state.mainButtonSymbol(), QStringLiteral("arrow.up.circle.fill"));
        EXPECT_EQ(fresh_state.mainButtonText(), QStringLiteral("Upload"));
        // One press uploads.
        fresh_state.pressMainButton();
        fresh.settleStarts();
        EXPECT_TRUE(fresh_state.showsOverallBar()) << outcome;
        EXPECT_TRUE(fresh.window().run().progressFor(yt).isUploading());
    }
}

TEST_F(MainWindowStateTest, APressDoesWhatTheFaceSaysWhileOneOfSeveralCancellationsIsDismissed) {
    start({ig, yt});
    window().run().cancelPlatform(ig);
    window().run().cancelPlatform(yt);
    ASSERT_EQ(state().mainButtonFace(), Face::cancelled);
    window().run().resetProgress(yt);
    // The batch still reads "Cancelled" until its revert, so a press clears it instead of uploading.
    EXPECT_EQ(state().mainButtonText(), QStringLiteral("Cancelled"));
    state().pressMainButton();
    fixture.settleStarts();
    EXPECT_FALSE(state().showsOverallBar());
    // Instagram is not uploading, which shows that the press cleared the batch instead of
    // dispatching it.
    EXPECT_FALSE(window().run().progressFor(ig).isUploading());
    EXPECT_EQ(state().mainButtonFace(), Face::idle);
}

TEST_F(MainWindowStateTest, MainButtonNeedsASelectionAndIsIdleDuringTheDispatch) {
    state();
    fixture.form().setSelectedPlatforms({});
    EXPECT_FALSE(state().mainButtonEnabled());
    // With no selection the button is disabled and a press starts nothing, so no start time is
    // recorded.
    state().pressMainButton();
    EXPECT_EQ(window().run().uploadStartTime(), std::nullopt);

    fixture.fillForm({yt});
    bool enabledDuringDispatch = true;
    // Samples the button whenever YouTube reports progress, which happens inside the dispatch, to
    // show that the button is disabled while starting.
    QObject::connect(fixture.youtube.get(), &PlatformService::progressChanged,
                     [&] { enabledDuringDispatch = state().mainButtonEnabled(); });
    state().uploadShortcut();
    EXPECT_FALSE(enabledDuringDispatch);
    EXPECT_TRUE(window().run().isUploading(Platform::youtube));
    // While the bar stands in the button's place the shortcut does nothing.
    const auto started = window().run().uploadStartTime();
    // Moving time a second first makes a restart detectable, because a new batch would carry a
    // different start time.
    fixture.scheduler.advance(1s);
    state().uploadShortcut();
    EXPECT_EQ(window().run().uploadStartTime(), started);
}

TEST_F(MainWindowStateTest, CancelAllCancelsOnlyWhatIsUploading) {
    start({ig, yt, li});
    // LinkedIn finishes first, so cancelAll cancels only Instagram and YouTube; one done among
    // cancellations gives the partial face.
    fixture.report(li, done("https://www.linkedin.com/feed/update/1"));
    state().cancelAll();
    EXPECT_EQ(window().run().progressFor(ig), UploadProgress::cancelled());
    EXPECT_EQ(window().run().progressFor(yt), UploadProgress::cancelled());
    EXPECT_EQ(window().run().progressFor(li).kind(), UploadProgress::Kind::done);
    EXPECT_EQ(state().mainButtonFace(), Face::partial);
}

TEST_F(MainWindowStateTest, WritingARowsSelection) {
    state();
    // Needed so the connection checks reflect stored accounts before rows are clicked.
    refreshConnections();
    fixture.form().setSelectedPlatforms({yt});
    // Unconnected platforms open their settings tab and stay unselected.
    for (const auto& [platform, tab] : {std::pair{tt, QStringLiteral("general")}}) {
        // TikTok is unconnected here: its click stores general as the settings tab and raises
        // exactly one open request.
        state().setRowSelected(platform, true);
        EXPECT_FALSE(fixture.form().isSelected(platform));
        EXPECT_EQ(fixture.preferences.stringValue(SettingsNavigator::selectedTabKey), tab);
    }
    EXPECT_EQ(settingsOpened, 1);

    // Selecting a platform clears its stale failure; deselecting just removes it.
    fixture.service(ig).setProgress(UploadProgress::failed(QStringLiteral("old"), std::nullopt));
    state().setRowSelected(ig, true);
    EXPECT_TRUE(fixture.form().isSelected(ig));
    EXPECT_EQ(window().run().progressFor(ig), UploadProgress::idle());
    fixture.service(fb).setProgress(UploadProgress::done(std::nullopt));
    // Unlike the stale failure above, Facebook's done progress survives being selected.
    state().setRowSelected(fb, true);
    EXPECT_EQ(window().run().progressFor(fb).kind(), UploadProgress::Kind::done);
    state().setRowSelected(ig, false);
    EXPECT_FALSE(fixture.form().isSelected(ig));

    // Just after a drag, clicks are ignored until it settles.
    state().dragChanged(0, 12, {});
    state().dragEnded();
    state().setRowSelected(ig, true);
    EXPECT_FALSE(fixture.form().isSelected(ig));
    fixture.scheduler.advance(199ms);
    state().setRowSelected(ig, true);
    EXPECT_FALSE(fixture.form().isSelected(ig));
    fixture.scheduler.advance(1ms);
    state().setRowSelected(ig, true);
    EXPECT_TRUE(fixture.form().isSelected(ig));
}

// During a batch, a click on a connected row neither deselects it nor opens settings, while
// unconnected YouTube and TikTok still open their tabs. A drag is refused, so no row becomes the
// dragged one.
TEST_F(MainWindowStateTest, WhileABatchRunsRowsKeepTheirSelectionButUnconnectedOnesStillOpenSettings) {
    state();
    refreshConnections();
    // Here only Instagram's account is connected.
    ASSERT_TRUE(window().platformIsConfigured(ig));
    ASSERT_FALSE(window().platformIsConfigured(yt));
    start({ig});
    state().setRowSelected(ig, false);
    EXPECT_EQ(fixture.form().selectedPlatforms(), QList<Platform>{ig});
    EXPECT_EQ(settingsOpened, 0);
    for (const auto& [platform, tab] : {std::pair{yt, QStringLiteral("youtube")}, {tt, QStringLiteral("general")}}) {
        state().setRowSelected(platform, true);
        EXPECT_EQ(fixture.preferences.stringValue(SettingsNavigator::selectedTabKey), tab);
    }
    EXPECT_EQ(settingsOpened, 2);
    EXPECT_EQ(fixture.form().selectedPlatforms(), QList<Platform>{ig});
    state().dragChanged(0, 40, {});
    EXPECT_EQ(window().panels().draggedPlatform(), std::nullopt);
}

// With no heights given, rows sit on a 46-point pitch: boundaries fall at 46, the swap threshold
// is half a pitch, 23, and row 2 can move up to -92 or down to 46. A 90-high Instagram takes a 96
// pitch, so it spans 46 to 142, row 3's top is 188, and crossing Instagram takes 48 either way.
TEST(RowReorderTest, SlotsFollowTheRowsRealHeights) {
    const RowReorder even({fb, ig, li, yt}, {});
    EXPECT_EQ(even.rowAt(45.9), 0);
    EXPECT_EQ(even.rowAt(46), 1);
    EXPECT_EQ(even.rowAt(500), 3);
    EXPECT_EQ(even.thresholdDown(0), 23);
    EXPECT_EQ(even.minOffset(2), -92);
    EXPECT_EQ(even.maxOffset(2), 46);

    // Instagram shows a failure and is 90 high: the rows below it move down.
    const RowReorder uneven({fb, ig, li, yt}, {{ig, 90}});
    EXPECT_EQ(uneven.rowAt(100), 1);
    EXPECT_EQ(uneven.rowAt(142), 2);
    EXPECT_EQ(uneven.top(3), 46 + 96 + 46);
    EXPECT_EQ(uneven.thresholdDown(0), 48);
    EXPECT_EQ(uneven.thresholdUp(2), 48);
    EXPECT_EQ(uneven.maxOffset(1), 228 - 136);
}

TEST_F(MainWindowStateTest, DraggingMovesOneSlotPerThresholdAndStoresTheOrder) {
    // Without TikTok there are four rows, and y 50 falls in the second 46-point slot, which is
    // Instagram's.
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), false);
    state();
    ASSERT_EQ(state().rows(), (QList<Platform>{fb, ig, li, yt}));
    // Start on Instagram; 22 moves it only visually, 23 swaps it with LinkedIn.
    state().dragChanged(50, 10, {});
    EXPECT_EQ(window().panels().draggedPlatform(), ig);
    state().dragChanged(50, 32, {});
    EXPECT_EQ(window().panels().dragLiveOffsetY(), 22);
    EXPECT_EQ(state().rows(), (QList<Platform>{fb, ig, li, yt}));
    state().dragChanged(50, 33, {});
    EXPECT_EQ(state().rows(), (QList<Platform>{fb, li, ig, yt}));
    // Far past the end it stops at the last slot, clamped.
    state().dragChanged(50, 56, {});
    // After the swap with YouTube at 56, an offset of 300 would run past the end, so Instagram
    // stops in the last slot and the live offset is clamped to 0.
    state().dragChanged(50, 300, {});
    EXPECT_EQ(state().rows(), (QList<Platform>{fb, li, yt, ig}));
    EXPECT_EQ(window().panels().dragLiveOffsetY(), 0);
    // Ending the drag stores the order as comma-separated platform names and clears the dragged
    // row.
    state().dragEnded();
    EXPECT_EQ(fixture.preferences.stringValue(PlatformOrder::preferenceKey),
              QStringLiteral("facebook,linkedin,youtube,instagram"));
    EXPECT_EQ(window().panels().draggedPlatform(), std::nullopt);
}

TEST_F(MainWindowStateTest, ATallerFailedRowShiftsTheSlotsBelowIt) {
    fixture.preferences.setBool(QStringLiteral("platformVisible_tiktok"), false);
    state();
    const QMap<Platform, double> heights{{fb, 40}, {ig, 90}, {li, 40}, {yt, 40}};
    // y 120 lies on Instagram's tall card; the fixed pitch would have named LinkedIn.
    state().dragChanged(120, 0, heights);
    EXPECT_EQ(window().panels().draggedPlatform(), ig);
    state().dragEnded();
    // Lets the 200 ms after the previous drag pass before the next one starts.
    fixture.scheduler.advance(200ms);
    // Dragging Facebook down past Instagram takes half of Instagram's pitch.
    state().dragChanged(10, 0, heights);
    // 47 is under half of Instagram's 96-point pitch, so there is no swap yet; 48 reaches it.
    state().dragChanged(10, 47, heights);
    EXPECT_EQ(state().rows(), (QList<Platform>{fb, ig, li, yt}));
    state().dragChanged(10, 48, heights);
    EXPECT_EQ(state().rows(), (QList<Platform>{ig, fb, li, yt}));
}

TEST_F(MainWindowStateTest, MenuAndSaveDraftButtons) {
    state();
    // toggleMenu opens the sidebar on the saved panel; pressed again, it closes the sidebar and
    // clears whichever panel was active.
    state().toggleMenu();
    EXPECT_TRUE(window().panels().showSidebarMenu());
    EXPECT_EQ(window().panels().activePanelTag(), QStringLiteral("saved"));
    window().panels().setActivePanelTag(QStringLiteral("stats"));
    state().toggleMenu();
    EXPECT_FALSE(window().panels().showSidebarMenu());
    EXPECT_EQ(window().panels().activePanelTag(), QString());

    // Nothing to save: the button shows the saved drafts instead.
    state().pressSaveDraft();
    EXPECT_EQ(window().panels().activePanelTag(), QStringLiteral("saved"));
    EXPECT_TRUE(fixture.drafts.drafts().isEmpty());
    window().panels().setShowSidebarMenu(false);
    window().panels().setActivePanelTag(QString());
    fixture.fillForm({yt});
    // A filled, unsaved form shows the hollow bookmark. Saving switches it to the filled one and
    // leaves the panels closed.
    EXPECT_EQ(state().saveDraftSymbol(), QStringLiteral("bookmark"));
    state().pressSaveDraft();
    EXPECT_EQ(fixture.drafts.drafts().size(), 1);
    EXPECT_EQ(state().saveDraftSymbol(), QStringLiteral("bookmark.fill"));
    EXPECT_EQ(window().panels().activePanelTag(), QString());
}

TEST_F(MainWindowStateTest, OpenFileShortcutOnlyWithoutAnUpload) {
    state();
    fixture.fillForm({yt});
    fixture.picker.answers.append({true, fixture.makeFile(QStringLiteral("other.mp4"))});
    window().panels().setActivePanelTag(QStringLiteral("history"));
    // With no upload running, the shortcut asks the picker even while the history panel is active.
    // Once the main button has started an upload, the picker gets no further request.
    state().openFileShortcut();
    EXPECT_EQ(fixture.form().videoURL()->fileName(), QStringLiteral("other.mp4"));
    state().pressMainButton();
    const int asked = fixture.picker.requests.size();
    state().openFileShortcut();
    EXPECT_EQ(fixture.picker.requests.size(), asked);
}

// Unknown connection reads Checking… unless an upload shows its percent. A false connection
// overrides progress in the label while the pulse still follows an upload. An unreachable keyring
// turns Not connected into Keyring locked, with the full sentence in the tool tip.
TEST(StatusChipTest, ChipsFollowConnectionAndProgress) {
    const struct {
        std::optional<bool> configured;
        UploadProgress progress;
        QString label, dot, text;
        bool pulses;
        bool keyringReachable = true;
    } cases[] = {
        {std::nullopt, UploadProgress::idle(), "Checking\u2026", "#4B5563", "#1a6a85", false},
        {std::nullopt, uploading(7), "7%", "#4ADE80", "#1a6a85", true},
        {false, uploading(7), "Not connected", "#4B5563", "#4B5563", true},
        {false, UploadProgress::done(std::nullopt), "Not connected", "#4B5563", "#4B5563", false},
        {true, uploading(7), "7%", "#4ADE80", "#1a6a85", true},
        {true, UploadProgress::done(std::nullopt), "Done", "#4ADE80", "#4ADE80", false},
        {true, UploadProgress::failed("x", std::nullopt), "Failed", "#EF4444", "#EF4444", false},
        {true, UploadProgress::idle(), "Connected", "#4ADE80", "#1a6a85", false},
        {true, UploadProgress::cancelled(), "Cancelled", "#4B5563", "#1a6a85", false},
        // Nothing could be read: the account may be there, so no "Not connected".
        {false, UploadProgress::idle(), "Keyring locked", "#4B5563", "#4B5563", false, false},
        {false, uploading(7), "Keyring locked", "#4B5563", "#4B5563", true, false},
        {std::nullopt, UploadProgress::idle(), "Checking\u2026", "#4B5563", "#1a6a85", false, false},
    };
    for (const auto& c : cases) {
        const StatusChip chip = StatusChip::of(c.configured, c.keyringReachable, c.progress);
        EXPECT_EQ(chip.label, c.label);
        EXPECT_EQ(chip.dotHex, c.dot) << c.label.toStdString();
        EXPECT_EQ(chip.textHex, c.text) << c.label.toStdString();
        EXPECT_EQ(chip.pulses, c.pulses) << c.label.toStdString();
        // The short label's whole sentence, only where the label is short for one.
        EXPECT_EQ(chip.toolTip.contains(QStringLiteral("keyring is locked or not available")),
                  !c.keyringReachable && c.configured == false)
            << c.label.toStdString();
    }
}

TEST_F(MainWindowStateTest, StatusChipsShownByVisibility) {
    // With every visibility preference off, Instagram and YouTube still get chips; with all on,
    // all five do, in the order listed.
    for (const auto& [visible, shown] :
         {std::pair{false, QList<Platform>{ig, yt}}, std::pair{true, QList<Platform>{fb, ig, li, yt, tt}}}) {
        for (const char* key : {"platformVisible_facebook", "platformVisible_linkedin", "platformVisible_tiktok",
                                "platformVisible_instagram", "platformVisible_youtube"}) {
            fixture.preferences.setBool(QString::fromLatin1(key), visible);
        }
        EXPECT_EQ(StatusChip::shown(fixture.form()), shown);
    }
}

// --- A batch keeps what it started with ---------------------------------------

TEST_F(MainWindowStateTest, SelectionChangesDuringABatchNeitherHoldItOpenNorFinishItEarly) {
    start({ig, yt});
    // Hiding Instagram drops it from the selection; the batch still waits for it.
    fixture.preferences.setBool(QStringLiteral("platformVisible_instagram"), false);
    EXPECT_FALSE(fixture.form().isSelected(ig));
    fixture.form().insertPlatform(fb);
    fixture.report(yt, done("https://youtube.example/v/1"));
    EXPECT_FALSE(window().run().allDone());
    EXPECT_TRUE(state().showsOverallBar());
    // No history is written until every started platform ends; the single event comes at allDone.
    EXPECT_TRUE(fixture.history.events().isEmpty());
    // Facebook was never started, so it is not awaited.
    fixture.report(ig, done("https://instagram.example/p/1"));
    EXPECT_TRUE(window().run().allDone());
    ASSERT_EQ(fixture.history.events().size(), 1);
    // The history lists the platforms the batch started with, not the current selection, which has
    // lost Instagram and gained Facebook.
    EXPECT_EQ(fixture.history.events().first().platforms,
              (QStringList{QStringLiteral("instagram"), QStringLiteral("youtube")}));
}

// Edits made during the upload do not reach the history: titleLength is the length at dispatch,
// and the description added later does not count.
TEST_F(MainWindowStateTest, TheHistoryRecordsTheFormAsDispatched) {
    start({yt});
    const QString sentTitle = fixture.form().title();
    fixture.form().setTitle(QStringLiteral("A much longer title typed while uploading"));
    fixture.form().setDescription(QStringLiteral("added later"));
    fixture.report(yt, done("https://youtube.example/v/1"));
    ASSERT_EQ(fixture.history.events().size(), 1);
    const UploadEvent& event = fixture.history.events().first();
    EXPECT_EQ(event.titleLength, sentTitle.size());
    EXPECT_FALSE(event.hasYouTubeDescription);
    EXPECT_EQ(event.youtubeURL, QStringLiteral("https://youtube.example/v/1"));
}

// On success only the draft linked when the batch started is deleted; the draft opened during the
// upload survives and stays current.
TEST_F(MainWindowStateTest, SuccessDeletesTheDraftLinkedAtTheStartOnly) {
    state();
    fixture.fillForm({yt});
    // Links the form to a new draft, whose ID is the one current when the button is pressed.
    window().drafts().saveDraft(false);
    const std::optional<qint64> sent = window().drafts().currentDraftID();
    state().pressMainButton();
    fixture.settleStarts();
    // Another draft is opened while the first one uploads.
    window().drafts().saveDraft(true);
    const std::optional<qint64> opened = window().drafts().currentDraftID();
    ASSERT_NE(opened, sent);
    fixture.report(yt, done("https://youtube.example/v/1"));
    ASSERT_EQ(fixture.drafts.drafts().size(), 1);
    EXPECT_EQ(fixture.drafts.drafts().first().id, opened);
    EXPECT_EQ(window().drafts().currentDraftID(), opened);
}

}  // namespace
}  // namespace vellomar
