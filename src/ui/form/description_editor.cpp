/*
 * Provides a plain text editor for the description that keeps the text within
 * FormRules::descriptionKept and mirrors it into the model. Input from keys, input methods and
 * pasting is wrapped by editWithinLimit, so the insertion and the cut of any overflow form one
 * undo step; other edits are cut afterwards in userEdited. The showing_ flag marks changes the
 * editor makes itself, so they are not sent back to the model. Focus and the border colour follow
 * the view's focused field in both directions.
 */
#include "ui/form/description_editor.h"

#include "core/graphemes.h"
#include "ui/controls/form_focus.h"
#include "ui/form/form_look.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/form_rules.h"
#include "window/upload_view_model.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>

#include <algorithm>

namespace vellomar {

DescriptionEditor::DescriptionEditor(ContentView& view, QWidget* parent)
    : QPlainTextEdit(parent), view_(view), border_(this, theme::toQColor(ContentView::borderCol())) {
    setObjectName(QStringLiteral("description_editor"));
    setAccessibleName(QStringLiteral("Description"));
    setFrameStyle(QFrame::NoFrame);
    document()->setDocumentMargin(0);
    setFont(theme::font(13));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, palette::ink());
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);

    // Each animation step emits borderColorChanged so that whatever paints the border can repaint.
    border_.setOnStep([this] { Q_EMIT borderColorChanged(); });

    followDescription();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_) userEdited();
    });
    connect(&view.vm(), &UploadViewModel::descriptionChanged, this, &DescriptionEditor::followDescription);
    connect(&view, &ContentView::focusedFieldChanged, this, &DescriptionEditor::followFocusState);
}

void DescriptionEditor::editWithinLimit(const std::function<void()>& edit) {
    QTextCursor block(document());
    block.beginEditBlock();
    edit();
    cutOverflow();
    block.endEditBlock();
}

void DescriptionEditor::cutOverflow() {
    const std::optional<QString> kept = FormRules::cut(toPlainText(), FormRules::descriptionKept);
    // cut returns nothing when the text already fits; otherwise it returns the part to keep, whose
    // length marks where the tail starts.
    if (!kept) return;
    // Removing the tail through the document leaves the cursor where it was, or at the new end.
    QTextCursor tail(document());
    tail.setPosition(kept->size());
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
}

void DescriptionEditor::keyPressEvent(QKeyEvent* event) {
    // Only keys that type something; undo, redo and moves stay steps of their own.
    const QString typed = event->text();
    // Return and Enter insert a line break. Other keys count only when their text starts with a
    // printable character, so shortcuts and arrow keys pass straight through.
    const bool types =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || (!typed.isEmpty() && typed.at(0).isPrint());
    if (!types) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    editWithinLimit([&] { QPlainTextEdit::keyPressEvent(event); });
}

void DescriptionEditor::inputMethodEvent(QInputMethodEvent* event) {
    editWithinLimit([&] { QPlainTextEdit::inputMethodEvent(event); });
}

void DescriptionEditor::insertFromMimeData(const QMimeData* source) {
    editWithinLimit([&] { QPlainTextEdit::insertFromMimeData(source); });
}

void DescriptionEditor::userEdited() {
    // Edits that came another way are cut on their own.
    if (FormRules::cut(toPlainText(), FormRules::descriptionKept)) {
        showing_ = true;
        cutOverflow();
        showing_ = false;
    }
    // The model always gets the text after any cut.
    view_.vm().setDescription(toPlainText());
}

void DescriptionEditor::followDescription() {
    const QString& text = view_.vm().description();
    // Skipping an unchanged text keeps the cursor and the undo history, which setPlainText would
    // reset, when the model echoes the editor's own change.
    if (toPlainText() == text) return;
    showing_ = true;
    setPlainText(text);
    showing_ = false;
}

void DescriptionEditor::followFocusState() {
    const bool wanted = view_.focusedField() == FormField::description;
    if (wanted && !hasFocus()) setFocus(Qt::OtherFocusReason);
    if (!wanted && hasFocus()) clearFocus();
    animateBorder();
}

void DescriptionEditor::animateBorder() {
    const QColor target =
        view_.focusedField() == FormField::description ? palette::amber() : theme::toQColor(ContentView::borderCol());
    border_.moveTo(target, std::chrono::milliseconds(150));
}

void DescriptionEditor::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    view_.setFocusedField(FormField::description);
    animateBorder();
}

void DescriptionEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    form_focus::left(view_, FormField::description, *this, *event);
    animateBorder();
}

bool DescriptionEditor::event(QEvent* event) {
    // Tab never types a tab character: it moves on in the form's order.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Backtab is consumed too, so Shift-Tab does nothing in this editor.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (key == Qt::Key_Tab) view_.setFocusedField(view_.nextFormField(FormField::description));
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

}  // namespace vellomar
