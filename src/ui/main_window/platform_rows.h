#pragma once

#include "core/models/platform.h"

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

namespace vellomar {

class AnimatedValue;
class ContentView;
class MainWindowState;
class PlatformCard;
class Scheduler;

// The sidebar's platform cards, one per visible platform in the user's order,
// reorderable by dragging. Rows are placed by hand so the dragged one can
// follow the pointer and the others can spring to their new slots; every rule
// comes from MainWindowState. A card that swells or is lifted grows past the
// rows: it is drawn over `stage` (the sidebar), as far as the rows are shown.
class PlatformRows : public QWidget {
    Q_OBJECT
public:
    PlatformRows(MainWindowState& state, Scheduler& scheduler, QWidget* stage, QWidget* parent = nullptr);
    ~PlatformRows() override;

    PlatformCard* card(Platform platform) const { return cards_.value(platform); }
    // Each shown row's laid-out height.
    QMap<Platform, double> rowHeights() const;
    // Where the cards that outgrow their place are drawn.
    QWidget* overlay() const { return overlay_; }
    // The part of the stage, in its coordinates, those cards may cover: the
    // rows as far as they are shown, with `hostRoom` beyond an end that is not cut.
    QRect hostArea() const;
    static constexpr int hostRoom = 8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void refresh();
    void followInTabOrder(const QList<Platform>& rows);
    void place();
    void followOverlay();

    MainWindowState& state_;
    ContentView& view_;
    Scheduler& scheduler_;
    QMap<Platform, PlatformCard*> cards_;
    // Each card's drawn top, moved by the swap and drop springs.
    std::map<Platform, std::unique_ptr<AnimatedValue>> tops_;
    QWidget* stage_;
    QWidget* overlay_;
    // The row that was dragged when the rows were last placed.
    std::optional<Platform> lastDragged_;
    // The press that may become a drag, in this widget's coordinates.
    std::optional<QPoint> pressAt_;
    bool dragging_ = false;
};

}  // namespace vellomar
