#include "core/updater/updater_controller.h"

namespace vellomar {

UpdaterController::UpdaterController(QUrl feedUrl, QString currentVersion, QObject* parent)
    : QObject(parent), feedUrl_(std::move(feedUrl)), currentVersion_(std::move(currentVersion)) {}

UpdaterController::~UpdaterController() = default;

bool UpdaterController::isConfigured() const { return !feedUrl_.isEmpty(); }

bool UpdaterController::canCheckForUpdates() const { return isConfigured() && !checking_; }

void UpdaterController::startAutomaticChecks() {}

void UpdaterController::checkForUpdates() {}

}  // namespace vellomar
