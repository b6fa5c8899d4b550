/*
 * Declares every screenshot scene as a name and a lambda that drives a fresh ScreenshotStage into
 * one state and returns the window to grab. Shared helpers compose the common steps: uploading
 * connects the accounts, fills the form for all four platforms and presses Upload, and finished
 * builds on it by passing time and reporting each platform done or failed. Fake backend progress
 * is written through stage.report with records built here. History rows are dated relative to
 * ScreenshotStage::now, so the pictures do not depend on the real clock.
 */
#include "scenes.h"

#include "core/fake_backends.h"
#include "screenshot_stage.h"
#include "ui/main_window/main_window.h"
#include "ui/settings/settings_window.h"

#include <initializer_list>
#include <utility>

namespace vellomar {

namespace {

using testing::record;

const Platform ig = Platform::instagram;
const Platform yt = Platform::youtube;
const Platform fb = Platform::facebook;
const Platform li = Platform::linkedin;
// The order that every all-platform form and history row uses.
const QList<Platform> allFour = {ig, yt, fb, li};

QString link(Platform platform) {
    switch (platform) {
    case Platform::instagram:
        return QStringLiteral("https://www.instagram.com/reel/C8hArB0uR/");
    case Platform::youtube:
        return QStringLiteral("https://www.youtube.com/shorts/h4rb0urSun1");
    case Platform::facebook:
        return QStringLiteral("https://www.facebook.com/reel/1180245566172231");
    // LinkedIn and any other value share this link.
    default:
        return QStringLiteral("https://www.linkedin.com/feed/update/urn:li:share:7205512345678901234/");
    }
}

// A filled form, sent to all four platforms.
MainWindow& uploading(ScreenshotStage& stage) {
    stage.connectAccounts(true);
    stage.fillForm(allFour);
    stage.pressUpload();
    return stage.mainWindow();
}

// A finished record: 100 percent, no message, and the platform's post link.
BackendProgress doneRecord(Platform platform) { return record("done", 100, QString(), link(platform)); }

// Each platform at its percentage, with the message its backend would show.
void reportUploading(ScreenshotStage& stage, std::initializer_list<std::pair<Platform, int>> percents) {
    // Facebook reports a different message from the other three; a pair list such as {{yt, 40}}
    // touches only YouTube.
    for (const auto& [platform, percent] : percents) {
        stage.report(platform,
                     record("uploading", percent,
                            platform == fb ? QStringLiteral("Processing reel…") : QStringLiteral("Uploading video…")));
    }
}

// The window's own error when the relay is out of reach.
QString relayTimeout() {
    return QStringLiteral(
        "The relay server did not answer in time \u2014 check the relay address in the deployment "
        "settings and your connection, then try the upload again.");
}

// What each platform says when its upload fails.
QString failureMessage(Platform platform) {
    switch (platform) {
    case Platform::facebook:
        return QStringLiteral("The Page token has expired. Reconnect Facebook in Settings and try again.");
    case Platform::instagram:
        return QStringLiteral("Instagram could not fetch the video from the relay: the connection was reset.");
    case Platform::youtube:
        return QStringLiteral("The upload stopped at 38%: the network connection was lost.");
    default:
        return QStringLiteral("LinkedIn did not answer in time. Check your connection and try again.");
    }
}

MainWindow& finished(ScreenshotStage& stage, const QList<Platform>& failing) {
    uploading(stage);
    // The scene clock moves 134 seconds past the start before any result arrives.
    stage.passTime(std::chrono::seconds(134));
    for (const Platform platform : allFour) {
        // An empty failing list gives four done cards; a listed platform reports an error at 0
        // percent with its own message.
        stage.report(platform,
                     failing.contains(platform) ? record("error", 0, failureMessage(platform)) : doneRecord(platform));
    }
    // The done cards' pops have settled.
    stage.passTime(std::chrono::seconds(1));
    return stage.mainWindow();
}

UploadEvent historyEvent(const QString& title, const QDateTime& date, const QList<Platform>& platforms) {
    UploadEvent event;
    event.date = date;
    event.videoTitle = title;
    event.titleLength = title.size();
    event.hasCaption = true;
    // The caption length and tag count are the same fixed numbers for every row, whatever the
    // title.
    event.captionLength = 64;
    event.tagCount = 4;
    event.tagsMode = QStringLiteral("mixed");
    for (const Platform platform : platforms) {
        event.platforms.append(rawValue(platform));
    }
    // Only platforms the event lists get a post link.
    if (platforms.contains(ig)) event.instagramURL = link(ig);
    if (platforms.contains(yt)) event.youtubeURL = link(yt);
    if (platforms.contains(fb)) event.facebookURL = link(fb);
    if (platforms.contains(li)) event.linkedinURL = link(li);
    return event;
}

// A few weeks of uploads, newest last, one of them partly failed.
void fillHistory(ScreenshotStage& stage) {
    // Rows fall 23, 16, 9 and 3 days before now, and the last one 5400 seconds, ninety minutes,
    // before it.
    const QDateTime now = ScreenshotStage::now();
    stage.recordHistory(historyEvent(QStringLiteral("Night market in four minutes"), now.addDays(-23), {ig, fb}));
    stage.recordHistory(historyEvent(QStringLiteral("Rebuilding a 1970s bicycle"), now.addDays(-16), allFour));
    stage.recordHistory(historyEvent(QStringLiteral("Bread from scratch, no machine"), now.addDays(-9), {ig, yt, li}));
    UploadEvent partly = historyEvent(QStringLiteral("Storm over the lighthouse"), now.addDays(-3), allFour);
    // LinkedIn is listed both as a platform and as failed, so its link is dropped and an error is
    // stored in its place.
    partly.failedPlatforms = {rawValue(li)};
    partly.linkedinURL.reset();
    partly.linkedinError = QStringLiteral("LinkedIn refused the video: the file is still being processed.");
    stage.recordHistory(partly);
    stage.recordHistory(historyEvent(QStringLiteral("Sunrise over the harbour"), now.addSecs(-5400), allFour));
}

MainWindow& panel(ScreenshotStage& stage, const char* tag) {
    // Accounts are connected with YouTube included before the panel opens.
    stage.connectAccounts(true);
    stage.openPanel(QString::fromLatin1(tag));
    return stage.mainWindow();
}

SettingsWindow& settingsTab(ScreenshotStage& stage, const char* tag, bool youtubeConnected) {
    // Every settings scene passes false, so the YouTube backend reports unconfigured in all of
    // them.
    stage.connectAccounts(youtubeConnected);
    stage.selectSettingsTab(QString::fromLatin1(tag));
    return stage.settingsWindow();
}

}  // namespace

const QList<Scene>& scenes() {
    // Built once on first call; the list order is the order pictures are taken and the order
    // --list prints them.
    static const QList<Scene> list = {
        {QStringLiteral("main-empty"),
         [](ScreenshotStage& stage) -> QWidget& {
             stage.connectAccounts(true);
             return stage.mainWindow();
         }},
        {QStringLiteral("main-form-filled"),
         [](ScreenshotStage& stage) -> QWidget& {
             stage.connectAccounts(true);
             stage.fillForm(allFour);
             return stage.mainWindow();
         }},
        // Instagram's row picked up and dragged halfway to the next slot.
        {QStringLiteral("main-dragging-row"),
         [](ScreenshotStage& stage) -> QWidget& {
             stage.connectAccounts(true);
             stage.fillForm(allFour);
             // 30 points down, moved in four steps by the stage and never released.
             stage.dragRow(ig, 30);
             return stage.mainWindow();
         }},
        // YouTube still uploads: its Advanced box is dimmed with all its controls,
        // the others' pickers and switches stay usable; an error waits under the bar.
        {QStringLiteral("main-advanced-options"),
         [](ScreenshotStage& stage) -> QWidget& {
             MainWindow& window = uploading(stage);
             // The other three finish first and the clock moves a second, so only YouTube's card
             // is still uploading when the Advanced boxes open.
             for (const Platform platform : {ig, fb, li}) stage.report(platform, doneRecord(platform));
             reportUploading(stage, {{yt, 40}});
             stage.passTime(std::chrono::seconds(1));
             stage.openAdvancedOptions();
             stage.showError(relayTimeout());
             return window;
         }},
        {QStringLiteral("main-uploading"),
         [](ScreenshotStage& stage) -> QWidget& {
             MainWindow& window = uploading(stage);
             // Each platform stops at a different percentage, and report waits until its service
             // shows it.
             reportUploading(stage, {{ig, 72}, {yt, 45}, {fb, 88}, {li, 31}});
             return window;
         }},
        // Instagram has just finished: its card at the height of its pop, drawn whole.
        {QStringLiteral("main-done-pop"),
         [](ScreenshotStage& stage) -> QWidget& {
             MainWindow& window = uploading(stage);
             // The other three are mid-upload first; Instagram's done record comes last with no
             // time passed afterwards, unlike finished.
             reportUploading(stage, {{yt, 64}, {fb, 91}, {li, 38}});
             stage.report(ig, doneRecord(ig));
             return window;
         }},
        {QStringLiteral("main-done"), [](ScreenshotStage& stage) -> QWidget& { return finished(stage, {}); }},
        {QStringLiteral("main-failed"), [](ScreenshotStage& stage) -> QWidget& { return finished(stage, {fb}); }},
        // The network dropped: every platform failed and the window has an error of its
        // own; the rows scroll between the drop zone and the buttons.
        {QStringLiteral("main-four-failures-banner"),
         [](ScreenshotStage& stage) -> QWidget& {
             MainWindow& window = finished(stage, allFour);
             stage.showError(relayTimeout());
             return window;
         }},
        {QStringLiteral("panel-saved-drafts"),
         [](ScreenshotStage& stage) -> QWidget& {
             stage.connectAccounts(true);
             // The first draft is for Instagram and Facebook with its own post and no description
             // or tags, saved 5 minutes on; the form is then reset, and the second draft, 40
             // minutes later, is the default post for all four, which stays in the form.
             stage.fillForm(
                 {ig, fb},
                 {QStringLiteral("night-market.mp4"), QStringLiteral("Night market in four minutes"),
                  QStringLiteral("Dumplings, lanterns and a very patient cat. #streetfood"), QString(), QString()});
             stage.saveDraftAfter(5);
             stage.pressReset();
             stage.fillForm(allFour);
             stage.saveDraftAfter(40);
             return panel(stage, "saved");
         }},
        {QStringLiteral("panel-upload-history"),
         [](ScreenshotStage& stage) -> QWidget& {
             // The rows go into the store before panel builds the main window.
             fillHistory(stage);
             MainWindow& window = panel(stage, "history");
             // The partly failed upload opened on its error.
             stage.click(QStringLiteral("history_chevron"));
             return window;
         }},
        {QStringLiteral("panel-statistics"),
         [](ScreenshotStage& stage) -> QWidget& {
             // The same five rows reach the statistics panel through the shared store.
             fillHistory(stage);
             return panel(stage, "stats");
         }},
        {QStringLiteral("panel-whats-new"),
         [](ScreenshotStage& stage) -> QWidget& { return panel(stage, "whatsnew"); }},
        {QStringLiteral("settings-general"),
         [](ScreenshotStage& stage) -> QWidget& { return settingsTab(stage, "general", false); }},
        {QStringLiteral("settings-instagram"),
         [](ScreenshotStage& stage) -> QWidget& { return settingsTab(stage, "instagram", false); }},
        {QStringLiteral("settings-facebook"),
         [](ScreenshotStage& stage) -> QWidget& { return settingsTab(stage, "facebook", false); }},
        {QStringLiteral("settings-linkedin"),
         [](ScreenshotStage& stage) -> QWidget& { return settingsTab(stage, "linkedin", false); }},
        {QStringLiteral("settings-youtube-not-connected"),
         [](ScreenshotStage& stage) -> QWidget& { return settingsTab(stage, "youtube", false); }},
    };
    return list;
}

}  // namespace vellomar
