#pragma once

#include "ui/look/animated_color.h"
#include "window/form_field.h"

#include <QColor>
#include <QLineEdit>

#include <functional>

namespace vellomar {

class ContentView;

// The form's single-line field: focus and error shown by the border, Return
// and Tab hand the focus on. It follows the window's one focus state.
// The text is the caller's: read `textEdited` for the user's edits. Its
// accessible name is the placeholder; a caller without one names it.
class StyledTextField : public QLineEdit {
    Q_OBJECT
public:
    StyledTextField(ContentView& view, FormField field, const QString& placeholder, QWidget* parent = nullptr);

    FormField field() const { return field_; }
    bool isError() const { return isError_; }
    void setError(bool value);
    // Asked for on Return and Tab; none leaves the focus where it is.
    void setOnAdvance(std::function<void()> action) { onAdvance_ = std::move(action); }

    // What the border shows now, and what it is animating towards.
    QColor borderColor() const;
    QColor targetBorderColor() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followFocusState();
    void animateBorder();

    ContentView& view_;
    FormField field_;
    bool isError_ = false;
    std::function<void()> onAdvance_;
    AnimatedColor border_;
};

}  // namespace vellomar
