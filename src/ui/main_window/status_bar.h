#pragma once

#include "core/models/platform.h"

#include <QMap>
#include <QWidget>

namespace vellomar {

class ContentView;
class StatusChipView;

// The strip along the window's bottom: one chip per platform telling whether
// its account is connected and how its upload stands.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(ContentView& view, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void refresh();

    ContentView& view_;
    QWidget* chips_;
    QList<Platform> shown_;
    QMap<Platform, StatusChipView*> chipViews_;
};

}  // namespace vellomar
