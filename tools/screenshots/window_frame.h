#pragma once

#include <QImage>

class QWidget;

namespace vellomar {

// A top-level window as the desktop would show it: its own pixels under a
// plain title bar that carries its window title, which the offscreen platform
// never draws.
QImage framedGrab(QWidget& window);

}  // namespace vellomar
