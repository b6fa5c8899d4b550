#pragma once

#include <QWidget>

class QLabel;

namespace vellomar {

class ContentView;
class CounterLine;
class LabelledRow;
class StyledTextField;

// The caption shared by Facebook, Instagram and LinkedIn: its field, the error
// line and the counters. The text is kept to 2,200 characters while Instagram
// or Facebook is selected, else to 3,000, when the user edits it.
class CaptionRow : public QWidget {
    Q_OBJECT
public:
    explicit CaptionRow(ContentView& view, QWidget* parent = nullptr);

private:
    void followSelection();
    void followCaption();
    void followError();

    ContentView& view_;
    LabelledRow* row_;
    StyledTextField* field_;
    QLabel* error_;
    CounterLine* counters_;
};

}  // namespace vellomar
