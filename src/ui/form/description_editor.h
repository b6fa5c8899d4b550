#pragma once

#include "ui/look/animated_color.h"

#include <QColor>
#include <QPlainTextEdit>

#include <functional>

namespace vellomar {

class ContentView;

// The YouTube description: several lines of plain text, kept to 5,000
// characters as the user sees them. Return breaks the line; Tab hands the
// focus on. A cut goes through the document, so undo still works.
class DescriptionEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DescriptionEditor(ContentView& view, QWidget* parent = nullptr);

    // Drawn by the frame around the editor, which also holds its inner space.
    QColor borderColor() const { return border_.value(); }

Q_SIGNALS:
    void borderColorChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Runs the user's edit and the cut it may need as one step, undone together.
    void editWithinLimit(const std::function<void()>& edit);
    void cutOverflow();
    void userEdited();
    void followDescription();
    void followFocusState();
    void animateBorder();

    ContentView& view_;
    bool showing_ = false;
    AnimatedColor border_;
};

}  // namespace vellomar
