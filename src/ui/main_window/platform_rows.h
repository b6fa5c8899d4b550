#pragma once

#include "core/models/platform.h"

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace vellomar {

class ContentView;
class MainWindowState;
class PlatformCard;

// The sidebar's platform cards, one per visible platform in the user's order,
// reorderable by dragging. Rows are placed by hand so the dragged one can
// follow the pointer; every rule comes from MainWindowState.
class PlatformRows : public QWidget {
    Q_OBJECT
public:
    PlatformRows(MainWindowState& state, QWidget* parent = nullptr);

    PlatformCard* card(Platform platform) const { return cards_.value(platform); }
    // Each shown row's laid-out height.
    QMap<Platform, double> rowHeights() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();

    MainWindowState& state_;
    ContentView& view_;
    QMap<Platform, PlatformCard*> cards_;
    // The press that may become a drag, in this widget's coordinates.
    std::optional<QPoint> pressAt_;
    bool dragging_ = false;
};

}  // namespace vellomar
