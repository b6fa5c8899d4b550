#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vellomar {

class ScreenshotStage;

// One picture: its file name without ".png" and what brings a fresh stage
// into its state, answering the window to photograph.
struct Scene {
    QString name;
    std::function<QWidget&(ScreenshotStage&)> play;
};

// Every picture, in the order they are taken.
const QList<Scene>& scenes();

}  // namespace vellomar
