#pragma once

#include <QList>

class QWidget;

namespace vellomar {

class ContentView;

// The controls of each platform's Advanced box, built with the form's current
// values; each writes its own field of the form model when the user changes it.
namespace platform_options {

QList<QWidget*> facebook(ContentView& view, QWidget* parent);
QList<QWidget*> instagram(ContentView& view, QWidget* parent);
QList<QWidget*> linkedin(ContentView& view, QWidget* parent);
QList<QWidget*> youtube(ContentView& view, QWidget* parent);

}  // namespace platform_options
}  // namespace vellomar
