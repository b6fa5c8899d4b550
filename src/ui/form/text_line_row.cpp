/*
 * Builds one labelled text row, for the title or the caption, from a Text bundle of model getters,
 * setters, signals and rules, so both rows share one constructor. The constructor stacks the
 * field, the error label and the counter line in a column inside a LabelledRow. It then loads the
 * model's text and sends user edits into the model. Model text changes refresh the field and the
 * counters. Selection changes refresh the badges, the error text and the counters. The view's
 * error flag drives whether the error line shows and the field's error look.
 */
#include "ui/form/text_line_row.h"

#include "ui/controls/plain_label.h"
#include "ui/controls/styled_text_field.h"
#include "ui/form/counter_line.h"
#include "ui/form/form_look.h"
#include "ui/form/labelled_row.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

TextLineRow* TextLineRow::title(ContentView& view, QWidget* parent) {
    // The title's limit does not depend on the selection, so a lambda that ignores the platforms
    // wraps FormRules::titleKept into the per-selection limit function that the caption passes
    // directly.
    const Text text{FormField::title,
                    QStringLiteral("Title"),
                    QStringLiteral("title"),
                    &UploadViewModel::title,
                    &UploadViewModel::setTitle,
                    &UploadViewModel::titleChanged,
                    [](const QList<Platform>&) { return FormRules::titleKept; },
                    &FormRules::titleBadges,
                    &FormRules::titleCounters,
                    &ContentView::titleErrorMessage,
                    &ContentView::showTitleError,
                    &ContentView::showTitleErrorChanged};
    return new TextLineRow(view, text, parent);
}

TextLineRow* TextLineRow::caption(ContentView& view, QWidget* parent) {
    const Text text{FormField::caption,
                    QStringLiteral("Caption"),
                    QStringLiteral("caption"),
                    &UploadViewModel::caption,
                    &UploadViewModel::setCaption,
                    &UploadViewModel::captionChanged,
                    &FormRules::captionLimit,
                    &FormRules::captionBadges,
                    &FormRules::captionCounters,
                    &ContentView::captionErrorMessage,
                    &ContentView::showCaptionError,
                    &ContentView::showCaptionErrorChanged};
    return new TextLineRow(view, text, parent);
}

TextLineRow::TextLineRow(ContentView& view, const Text& text, QWidget* parent)
    : QWidget(parent), view_(view), text_(text) {
    setObjectName(text.name + QStringLiteral("_row"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    field_ = new StyledTextField(view, text.field, QString(), content);
    field_->setObjectName(text.name + QStringLiteral("_field"));
    field_->setAccessibleName(text.label);
    // Advancing from the field moves the view's focus to the field that follows this one in the
    // view's form order.
    field_->setOnAdvance([this] { view_.setFocusedField(view_.nextFormField(text_.field)); });
    error_ = plainLabel(QString(), theme::font(10), palette::fieldError(), content);
    error_->setObjectName(text.name + QStringLiteral("_error"));
    counters_ = new CounterLine(content);
    counters_->setObjectName(text.name + QStringLiteral("_counters"));
    column->addWidget(field_);
    column->addWidget(error_);
    column->addWidget(counters_);

    row_ = new LabelledRow(text.label, content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);

    UploadViewModel& form = view.vm();
    // QLineEdit emits textEdited only for user edits, not for setText, so loading the model's
    // value here and in followText never writes back into the model.
    field_->setText(text.value(form));
    // The edited text passes through keepWithin with the limit for the current selection before
    // setValue. The model's changed signal then reaches followText, which shows the kept value in
    // the field.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        UploadViewModel& model = view_.vm();
        text_.setValue(model, form_look::keepWithin(field_, text_.limit(model.selectedPlatforms())));
    });
    connect(&form, text.changed, this, &TextLineRow::followText);
    connect(&form, &UploadViewModel::selectedPlatformsChanged, this, &TextLineRow::followSelection);
    connect(&view, text.showErrorChanged, this, &TextLineRow::followError);
    // Both followers run once so the badges, counters, error text and error visibility match the
    // model before any signal arrives.
    followSelection();
    followError();
}

// A selection change can alter the badges, the error message and the counters, so this refreshes
// all three; followText covers the field and the counters.
void TextLineRow::followSelection() {
    row_->setBadges(text_.badges(view_.vm().selectedPlatforms()));
    error_->setText(text_.errorMessage(view_));
    followText();
}

void TextLineRow::followText() {
    const QString& value = text_.value(view_.vm());
    form_look::showText(field_, value);
    // The counters are measured from the model's value, not from the field's text.
    counters_->setCounters(text_.counters(view_.vm().selectedPlatforms(), value));
}

void TextLineRow::followError() {
    error_->setText(text_.errorMessage(view_));
    // One flag both shows the error line and marks the field, so the two stay in step.
    error_->setVisible(text_.showError(view_));
    field_->setError(text_.showError(view_));
}

}  // namespace vellomar
