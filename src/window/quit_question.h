#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"

#include <QList>
#include <QString>

#include <functional>

namespace vellomar {

// What the question before quitting is about while uploads run.
namespace QuitQuestion {

// The platforms uploading now, in the tray's order.
QList<Platform> runningPlatforms(const std::function<UploadProgress(Platform)>& progressOf);
// "YouTube is still uploading. …", naming every platform in `running`.
QString explanation(const QList<Platform>& running);

}  // namespace QuitQuestion
}  // namespace vellomar
