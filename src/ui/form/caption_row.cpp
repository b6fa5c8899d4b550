/*
 * Builds the caption row: a field, an error line and counters stacked inside a labelled row, kept
 * in step with the view model and with the view's error flag. The user's edits go to the model,
 * cut to the limit for the selected platforms. The model's captionChanged hides the error and
 * redraws the text and counters. Platform changes refresh the badges, message and counters, and
 * the view's flag shows or hides the error.
 */
#include "ui/form/caption_row.h"

#include "ui/controls/styled_text_field.h"
#include "ui/form/counter_line.h"
#include "ui/form/form_look.h"
#include "ui/form/labelled_row.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/form_rules.h"
#include "window/upload_view_model.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

CaptionRow::CaptionRow(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("caption_row"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    field_ = new StyledTextField(view, FormField::caption, QString(), content);
    field_->setObjectName(QStringLiteral("caption_field"));
    // The field has no placeholder, so the accessible name is set here.
    field_->setAccessibleName(QStringLiteral("Caption"));
    // Return or Tab hands the view's focus to whichever field comes after the caption.
    field_->setOnAdvance([this] { view_.setFocusedField(view_.nextFormField(FormField::caption)); });
    error_ = form_look::plainLabel(QString(), theme::font(10), form_look::errorInk(), content);
    error_->setObjectName(QStringLiteral("caption_error"));
    counters_ = new CounterLine(content);
    counters_->setObjectName(QStringLiteral("caption_counters"));
    column->addWidget(field_);
    column->addWidget(error_);
    column->addWidget(counters_);

    row_ = new LabelledRow(QStringLiteral("Caption"), content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);

    UploadViewModel& form = view.vm();
    field_->setText(form.caption());
    connect(field_, &QLineEdit::textEdited, this, [this] {
        // The limit depends on the selected platforms, so it is read again at every edit.
        const int limit = FormRules::captionLimit(view_.vm().selectedPlatforms());
        view_.vm().setCaption(form_look::keepWithin(field_, limit));
    });
    connect(&form, &UploadViewModel::captionChanged, this, [this] {
        // Any caption change, whether typed or set on the model, hides the error.
        view_.setShowCaptionError(false);
        followCaption();
    });
    connect(&form, &UploadViewModel::selectedPlatformsChanged, this, &CaptionRow::followSelection);
    connect(&view, &ContentView::showCaptionErrorChanged, this, &CaptionRow::followError);
    // Run once so the row starts with the current badges, counters, message and error state.
    followSelection();
    followError();
}

void CaptionRow::followSelection() {
    row_->setBadges(FormRules::captionBadges(view_.vm().selectedPlatforms()));
    error_->setText(view_.captionErrorMessage());
    followCaption();
}

void CaptionRow::followCaption() {
    form_look::showText(field_, view_.vm().caption());
    counters_->setCounters(FormRules::captionCounters(view_.vm().selectedPlatforms(), view_.vm().caption()));
}

void CaptionRow::followError() {
    error_->setText(view_.captionErrorMessage());
    error_->setVisible(view_.showCaptionError());
    field_->setError(view_.showCaptionError());
}

}  // namespace vellomar
