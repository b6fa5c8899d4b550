/*
 * Builds the title row on its own: a field, an error label and a counter line stacked inside a
 * LabelledRow, tied to the model's title and the view's title error flag. User edits pass through
 * keepWithin with FormRules::titleKept before they reach the model. A title change from the model
 * clears the view's title error and refreshes the field and the counters. A selection change also
 * refreshes the badges and the error text.
 */
#include "ui/form/title_row.h"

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

TitleRow::TitleRow(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("title_row"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    field_ = new StyledTextField(view, FormField::title, QString(), content);
    field_->setObjectName(QStringLiteral("title_field"));
    field_->setAccessibleName(QStringLiteral("Title"));
    field_->setOnAdvance([this] { view_.setFocusedField(view_.nextFormField(FormField::title)); });
    error_ = form_look::plainLabel(QString(), theme::font(10), form_look::errorInk(), content);
    error_->setObjectName(QStringLiteral("title_error"));
    counters_ = new CounterLine(content);
    counters_->setObjectName(QStringLiteral("title_counters"));
    column->addWidget(field_);
    column->addWidget(error_);
    column->addWidget(counters_);

    row_ = new LabelledRow(QStringLiteral("Title"), content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);

    UploadViewModel& form = view.vm();
    field_->setText(form.title());
    // Only textEdited, which setText does not emit, writes to the model, so showing the model's
    // title never loops back.
    connect(field_, &QLineEdit::textEdited, this,
            [this] { view_.vm().setTitle(form_look::keepWithin(field_, FormRules::titleKept)); });
    // Any title change hides the title error before redrawing, so an error shown after a failed
    // upload attempt goes away once the title is changed.
    connect(&form, &UploadViewModel::titleChanged, this, [this] {
        view_.setShowTitleError(false);
        followTitle();
    });
    connect(&form, &UploadViewModel::selectedPlatformsChanged, this, &TitleRow::followSelection);
    connect(&view, &ContentView::showTitleErrorChanged, this, &TitleRow::followError);
    // Both followers run once so the row starts out matched to the model and to the error flag.
    followSelection();
    followError();
}

void TitleRow::followSelection() {
    row_->setBadges(FormRules::titleBadges(view_.vm().selectedPlatforms()));
    error_->setText(view_.titleErrorMessage());
    followTitle();
}

void TitleRow::followTitle() {
    form_look::showText(field_, view_.vm().title());
    counters_->setCounters(FormRules::titleCounters(view_.vm().selectedPlatforms(), view_.vm().title()));
}

void TitleRow::followError() {
    error_->setText(view_.titleErrorMessage());
    error_->setVisible(view_.showTitleError());
    field_->setError(view_.showTitleError());
}

}  // namespace vellomar
