#pragma once

#include <QWidget>

namespace vellomar {

class ContentView;
class CounterLine;
class DescriptionEditor;

// The YouTube description: the editor in its rounded frame and the counter.
class DescriptionRow : public QWidget {
    Q_OBJECT
public:
    explicit DescriptionRow(ContentView& view, QWidget* parent = nullptr);

private:
    ContentView& view_;
    DescriptionEditor* editor_;
    CounterLine* counter_;
};

}  // namespace vellomar
