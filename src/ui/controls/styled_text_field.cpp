/*
 * Draws a frameless line edit on a rounded fill whose border colour animates between the focused,
 * error and resting states. It also ties its Qt focus to the content view's single focused-field
 * state. Gaining focus sets the view's field, and the view's focusedFieldChanged signal then makes
 * each field take or drop Qt focus and retarget its border. Plain Tab and Return go to the advance
 * action instead of Qt's focus chain.
 */
#include "ui/controls/styled_text_field.h"

#include "ui/controls/form_focus.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/content_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellomar {

StyledTextField::StyledTextField(ContentView& view, FormField field, const QString& placeholder, QWidget* parent)
    : QLineEdit(parent), view_(view), field_(field), border_(this, targetBorderColor()) {
    setPlaceholderText(placeholder);
    setFrame(false);
    setTextMargins(12, 9, 12, 9);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, palette::ink());
    // A transparent Base keeps the line edit's own background from covering the rounded fill that
    // paintEvent draws first.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::PlaceholderText, palette::placeholder());
    setPalette(colours);
    // A field without a placeholder is named by the row that places it.
    if (!placeholder.isEmpty()) setAccessibleName(placeholder);

    connect(&view_, &ContentView::focusedFieldChanged, this, &StyledTextField::followFocusState);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (onAdvance_) onAdvance_();
    });
}

void StyledTextField::setError(bool value) {
    if (isError_ == value) return;
    isError_ = value;
    animateBorder();
}

QColor StyledTextField::borderColor() const { return border_.value(); }

QColor StyledTextField::targetBorderColor() const {
    // Focus outranks error: a focused field with an error shows amber, and the error colour comes
    // back once the focus leaves.
    if (view_.focusedField() == field_) return palette::amber();
    if (isError_) return palette::fieldError(0.8);
    return palette::ink(0.3);
}

void StyledTextField::followFocusState() {
    const bool wanted = view_.focusedField() == field_;
    // Focus moves only when Qt focus disagrees with the view, so this runs on every field for each
    // change and touches only the one or two that differ.
    if (wanted && !hasFocus()) setFocus(Qt::OtherFocusReason);
    if (!wanted && hasFocus()) clearFocus();
    animateBorder();
}

void StyledTextField::animateBorder() { border_.moveTo(targetBorderColor(), std::chrono::milliseconds(150)); }

void StyledTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Clicking or tabbing in makes this the view's focused field, and the other fields learn of it
    // through focusedFieldChanged.
    view_.setFocusedField(field_);
    animateBorder();
}

void StyledTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    animateBorder();
    form_focus::left(view_, field_, *this, *event);
}

namespace {

bool isPlainTab(const QKeyEvent* key) {
    return key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
}

}  // namespace

void StyledTextField::keyPressEvent(QKeyEvent* event) {
    if (isPlainTab(event)) {
        if (onAdvance_) onAdvance_();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Handled here (returnPressed calls onAdvance), so no default button
        // of an enclosing dialog fires as well.
        QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool StyledTextField::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && isPlainTab(static_cast<QKeyEvent*>(event))) {
        // Tab reaches keyPressEvent instead of moving the focus by itself;
        // Shift+Tab keeps its usual way back.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's Ctrl+U (upload) and Ctrl+O (open) win over the line
        // edit's own bindings (Ctrl+U clears the line on X11).
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so that Ctrl alone still matches; Shift+Ctrl+U and other
        // combinations stay with the line edit.
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_U || key->key() == Qt::Key_O)) {
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void StyledTextField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF outer = QRectF(rect());
        QPainterPath shape;
        shape.addRoundedRect(outer, 6, 6);
        painter.fillPath(shape, palette::fieldFill());
        QPainterPath border;
        // The stroke is inset half a pixel, with radius 5.5, so the 1-pixel line lands on whole
        // pixels just inside the fill's radius of 6.
        border.addRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setPen(QPen(border_.value(), 1));
        painter.drawPath(border);
    }
    QLineEdit::paintEvent(event);
}

}  // namespace vellomar
