/*
 * Builds the General settings tab: About rows with selectable text, an Updates section, and one
 * visibility switch per platform. The updater and the content view may both be absent, and every
 * use checks for them first. Without a view, every switch shows off; without an updater, the check
 * button is disabled. The switches hold no state of their own: each change is written to the view,
 * then all switches are refilled from what the view reports. refreshUpdates runs after a click,
 * when the updater signals a change, and each time the tab is shown.
 */
#include "ui/settings/general_settings_tab.h"

#include "core/models/platform.h"
#include "core/updater/updater_controller.h"
#include "ui/controls/plain_label.h"
#include "ui/settings/about_texts.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/settings_switch.h"
#include "window/content_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vellomar {

GeneralSettingsTab::GeneralSettingsTab(const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setObjectName(QStringLiteral("general_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    layout->addStretch(1);

    SettingsSection* about = form->addSection(QStringLiteral("About"), QStringLiteral("about_section"));
    // Values can be selected with the mouse, so the version and build id can be copied.
    const auto value = [](const QString& text, const QString& name) {
        QLabel* label = plainLabel(text, settings_look::bodyFont(), settings_look::secondary());
        label->setObjectName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    about->addLabelledRow(QStringLiteral("Version"), value(about_texts::versionText(), QStringLiteral("version")));
    about->addLabelledRow(QStringLiteral("Build"), value(about_texts::buildText(), QStringLiteral("build")));
    about->addLabelledRow(QStringLiteral("Backend"), value(about_texts::backendText(), QStringLiteral("backend")));

    SettingsSection* updates = form->addSection(QStringLiteral("Updates"), QStringLiteral("updates_section"));
    updateButton_ =
        settings_look::borderedButton(QStringLiteral("Check for Updates\u2026"), QStringLiteral("update_button"));
    auto* updateRow = new QWidget;
    auto* updateLayout = new QHBoxLayout(updateRow);
    updateLayout->setContentsMargins(0, 0, 0, 0);
    updateLayout->addWidget(updateButton_);
    updateLayout->addStretch(1);
    updates->addRow(updateRow);
    updateFooter_ = updates->setFooter(QString());
    connect(updateButton_, &QPushButton::clicked, this, [this] {
        // Whether a check is allowed is tested again at click time, and the button state is
        // refreshed afterwards either way.
        if (environment_.updater && environment_.updater->canCheckForUpdates()) {
            environment_.updater->checkForUpdates();
        }
        refreshUpdates();
    });
    if (environment_.updater) {
        connect(environment_.updater, &UpdaterController::canCheckForUpdatesChanged, this,
                &GeneralSettingsTab::refreshUpdates);
    }

    SettingsSection* platforms = form->addSection(QStringLiteral("Platforms"), QStringLiteral("platforms_section"));
    QLabel* explanation = plainLabel(
        QStringLiteral("Hidden platforms are excluded from uploads and their fields are removed from the main window."),
        settings_look::captionFont(), settings_look::secondary());
    explanation->setWordWrap(true);
    platforms->addRow(explanation);
    for (const Platform platform : allPlatforms()) {
        auto* toggle = new SettingsSwitch(QStringLiteral("Show ") + displayName(platform));
        toggle->setObjectName(QStringLiteral("show_") + rawValue(platform));
        platforms->addRow(toggle);
        switches_.append({platform, toggle});
        // `toggled`: a screen reader's Toggle flips the switch without a click.
        connect(toggle, &SettingsSwitch::toggled, this, [this, platform](bool on) {
            if (environment_.view) {
                environment_.view->setVisiblePref(platform, on);
            }
            // The switch shows what was stored, also when nothing could be.
            refreshSwitches();
        });
    }
    // Preference changes made elsewhere in the view refill the switches here as well.
    if (environment_.view) {
        connect(environment_.view, &ContentView::platformPreferencesChanged, this,
                &GeneralSettingsTab::refreshSwitches);
    }
    refreshSwitches();
    refreshUpdates();
}

void GeneralSettingsTab::refreshSwitches() {
    for (const auto& [platform, toggle] : switches_) {
        // The signal blocker stops setChecked from emitting toggled, which would write the value
        // back to the view and call refreshSwitches again.
        const QSignalBlocker filling(toggle);
        toggle->setChecked(environment_.view && environment_.view->visiblePref(platform));
    }
}

void GeneralSettingsTab::refreshUpdates() {
    UpdaterController* updater = environment_.updater;
    // The button is enabled only when an updater exists and reports that it can check.
    updateButton_->setEnabled(updater && updater->canCheckForUpdates());
    // Only an installation with a release feed checks on its own.
    updateFooter_->setText(updater && updater->isConfigured()
                               ? QStringLiteral("Vellomar checks for updates automatically once per day.")
                               : QStringLiteral("This installation has no update feed, so it does not check for "
                                                "updates."));
}

void GeneralSettingsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // No signal is connected for isConfigured, so the footer text is re-read here each time the
    // tab is shown.
    refreshUpdates();
}

}  // namespace vellomar
