#pragma once

#include "core/models/platform.h"
#include "window/form_field.h"
#include "window/form_rules.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace vellomar {

class ContentView;
class CounterLine;
class LabelledRow;
class StyledTextField;
class UploadViewModel;

// A one-line text of the form (the title or the caption): its field, the error
// line after a failed upload attempt, and the platforms' counters. A user's edit
// is kept within the text's limit for the selection.
class TextLineRow : public QWidget {
    Q_OBJECT
public:
    // The title, kept to 255 characters, with the Facebook and YouTube counters.
    static TextLineRow* title(ContentView& view, QWidget* parent = nullptr);
    // The caption shared by Facebook, Instagram and LinkedIn, kept to 2,200 characters while
    // Instagram or Facebook is selected, else to 3,000.
    static TextLineRow* caption(ContentView& view, QWidget* parent = nullptr);

private:
    // Where one text lives in the model and which rules measure it.
    struct Text {
        FormField field;
        QString label;
        QString name;  // prefix of the object names
        std::function<const QString&(const UploadViewModel&)> value;
        std::function<void(UploadViewModel&, QString)> setValue;
        void (UploadViewModel::*changed)();
        std::function<int(const QList<Platform>&)> limit;
        std::function<QStringList(const QList<Platform>&)> badges;
        std::function<QList<FormCounter>(const QList<Platform>&, const QString&)> counters;
        std::function<QString(const ContentView&)> errorMessage;
        std::function<bool(const ContentView&)> showError;
        void (ContentView::*showErrorChanged)();
    };

    TextLineRow(ContentView& view, const Text& text, QWidget* parent);
    void followSelection();
    void followText();
    void followError();

    ContentView& view_;
    Text text_;
    LabelledRow* row_;
    StyledTextField* field_;
    QLabel* error_;
    CounterLine* counters_;
};

}  // namespace vellomar
