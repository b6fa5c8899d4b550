/*
 * Each service's progressChanged triggers a full recount: updateDockTile() gathers the progress of
 * every service, reduces it with percent(), stores the result in shown_ and passes it to the
 * display callback when one was given.
 */
#include "app/dock_badge.h"

#include "core/services/platform_service.h"

namespace vellomar {

DockBadge::DockBadge(QList<PlatformService*> services, Display display, QObject* parent)
    : QObject(parent), services_(std::move(services)), display_(std::move(display)) {
    for (PlatformService* service : services_) {
        connect(service, &PlatformService::progressChanged, this, &DockBadge::updateDockTile);
    }
}

// Only uploading entries count. With 40 and 45 uploading and one idle, the sum 85 over a count of
// 2 gives 42 by integer division.
std::optional<int> DockBadge::percent(const QList<UploadProgress>& progress) {
    int sum = 0;
    int count = 0;
    for (const UploadProgress& one : progress) {
        if (one.isUploading()) {
            sum += one.percent();
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return sum / count;
}

QString DockBadge::label(std::optional<int> percent) {
    return percent ? QString::number(*percent) + QLatin1Char('%') : QString();
}

void DockBadge::updateDockTile() {
    QList<UploadProgress> progress;
    for (const PlatformService* service : services_) {
        progress.append(service->progress());
    }
    shown_ = percent(progress);
    if (display_) {
        display_(shown_);
    }
}

}  // namespace vellomar
