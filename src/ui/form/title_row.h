#pragma once

#include <QWidget>

class QLabel;

namespace vellomar {

class ContentView;
class CounterLine;
class LabelledRow;
class StyledTextField;

// The title: its field, the error line after a failed upload attempt, and the
// Facebook and YouTube counters. The text is kept to 255 characters.
class TitleRow : public QWidget {
    Q_OBJECT
public:
    explicit TitleRow(ContentView& view, QWidget* parent = nullptr);

private:
    void followSelection();
    void followTitle();
    void followError();

    ContentView& view_;
    LabelledRow* row_;
    StyledTextField* field_;
    QLabel* error_;
    CounterLine* counters_;
};

}  // namespace vellomar
