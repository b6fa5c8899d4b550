#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QVariantAnimation>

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
    QColor borderColor() const { return border_; }

Q_SIGNALS:
    void borderColorChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void userEdited();
    void followDescription();
    void followFocusState();
    void animateBorder();

    ContentView& view_;
    bool showing_ = false;
    QColor border_;
    QVariantAnimation borderAnimation_;
};

}  // namespace vellomar
