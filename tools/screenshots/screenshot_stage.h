#pragma once

#include "core/models/platform.h"
#include "core/services/backend_progress.h"
#include "settings/settings_fixture.h"
#include "stores/upload_analytics_store.h"
#include "stores/upload_event.h"

#include <QString>
#include <QUrl>

#include <chrono>

#include <memory>
#include <optional>

namespace vellomar {

class MainWindow;
class SettingsWindow;

// The real main and settings windows over the test fakes, with every clock
// fixed: fake backends whose progress records the stage writes, a memory
// keychain, stores and preferences in a temporary folder and a fake Graph host
// on 127.0.0.1. Each scene builds a fresh stage and drives it the way the user
// and the services would.
class ScreenshotStage {
public:
    // `video` is a real clip for the thumbnail; none stands in a small file.
    explicit ScreenshotStage(const std::optional<QString>& video);
    ~ScreenshotStage();

    // Built, shown and settled on first use.
    MainWindow& mainWindow();
    SettingsWindow& settingsWindow();

    // Every account connected but YouTube's, or all four.
    void connectAccounts(bool youtubeToo);

    // What the user types for one post.
    struct Post {
        QString videoName;
        QString title;
        QString caption;
        QString description;
        QString tags;
    };
    static Post harbourPost();

    // The post's video chosen and every field typed, for `platforms`.
    void fillForm(const QList<Platform>& platforms, const Post& post = harbourPost());
    // The form's Reset button.
    void pressReset();
    // The main button pressed; every selected platform starts.
    void pressUpload();
    // The scene clock moves on, running whatever falls due.
    void passTime(std::chrono::seconds by);
    // The platform's backend reports `record` and its service shows it.
    void report(Platform platform, const BackendProgress& record);
    // Saves the form as a new draft, `minutes` later than the last step.
    void saveDraftAfter(int minutes);
    // The history panel's and the statistics' store gets `event`.
    void recordHistory(const UploadEvent& event);
    // Opens the side menu on the panel with this tag.
    void openPanel(const QString& tag);
    // Clicks the first button of this name in the main window.
    void click(const QString& objectName);
    // Presses on the platform's row and drags it `dy` points down, without letting go.
    void dragRow(Platform platform, int dy);
    // Opens every platform's Advanced box and scrolls the form to its end.
    void openAdvancedOptions();
    // The window has an error to show under its buttons.
    void showError(const QString& message);
    // Selects the settings tab with this tag ("general" or a platform's raw value).
    void selectSettingsTab(const QString& tag);

    // The fixed moment the scenes take place at.
    static QDateTime now();

private:
    void settle();

    testing::SettingsFixture fixture_;
    std::optional<QString> video_;
    std::unique_ptr<UploadAnalyticsStore> history_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
};

}  // namespace vellomar
