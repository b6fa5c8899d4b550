#pragma once

#include "core/models/upload_progress.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vellomar {

class PlatformService;

// The running upload percentage shown on the launcher and the tray icon: the
// integer mean of the platforms that are uploading, none when none is. It
// follows the services' progress changes only (never the initial value), and
// keeps its last value between changes. QtCore only.
class DockBadge : public QObject {
    Q_OBJECT
public:
    // Told on every progress change of any service, also when the value stays.
    using Display = std::function<void(std::optional<int> percent)>;

    // `services`: one per platform, in any order.
    DockBadge(QList<PlatformService*> services, Display display, QObject* parent = nullptr);

    // Mean of the uploading percentages, the remainder dropped; none without any.
    static std::optional<int> percent(const QList<UploadProgress>& progress);
    // "42%", or empty for none.
    static QString label(std::optional<int> percent);

    // The last value shown; none before the first change.
    std::optional<int> shown() const { return shown_; }

private:
    void updateDockTile();

    QList<PlatformService*> services_;
    Display display_;
    std::optional<int> shown_;
};

}  // namespace vellomar
