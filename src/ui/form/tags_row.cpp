/*
 * Builds the tags row by hand, because its header holds a default-tags button beside the label and
 * the YouTube badge. Typing goes through keepWithin, which cuts the field to FormRules::tagsKept,
 * and the kept text is bound with setTagsBinding. Changes to the model's tags come back through
 * followTags, which shows the text and refreshes the counter. The popover follows the panels'
 * showDefaultTagsPopover flag: the button toggles the flag, followPopoverFlag opens or closes the
 * popover to match, and a closed popover clears the flag.
 */
#include "ui/form/tags_row.h"

#include "core/models/platform.h"
#include "ui/controls/plain_label.h"
#include "ui/controls/styled_text_field.h"
#include "ui/form/counter_line.h"
#include "ui/form/default_tags_popover.h"
#include "ui/form/form_look.h"
#include "ui/form/labelled_row.h"
#include "ui/form/platform_badge.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "window/content_view.h"
#include "window/form_rules.h"
#include "window/upload_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellomar {

TagsRow::TagsRow(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("tags_row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(plainLabel(QStringLiteral("TAGS"), LabelledRow::labelFont(), palette::mutedInk(), this));
    defaultsButton_ = new QToolButton(this);
    defaultsButton_->setObjectName(QStringLiteral("default_tags_button"));
    defaultsButton_->setAccessibleName(QStringLiteral("Default tags"));
    defaultsButton_->setToolTip(QStringLiteral("Default tags"));
    defaultsButton_->setAutoRaise(true);
    defaultsButton_->setCursor(Qt::PointingHandCursor);
    // With no focus policy the button never takes keyboard focus, so clicking it leaves focus
    // where it was.
    defaultsButton_->setFocusPolicy(Qt::NoFocus);
    defaultsButton_->setIcon(symbols::icon(QStringLiteral("bookmark"), palette::mutedInk()));
    defaultsButton_->setIconSize(QSize(10, 10));
    defaultsButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    header->addWidget(defaultsButton_);
    header->addWidget(new PlatformBadge(shortCode(Platform::youtube), this));
    header->addStretch(1);
    column->addLayout(header);

    field_ = new StyledTextField(view, FormField::tags, QStringLiteral("tag1, tag2, tag3"), this);
    field_->setObjectName(QStringLiteral("tags_field"));
    field_->setAccessibleName(QStringLiteral("Tags"));
    // Advancing moves the view's focus to the form field that comes after the tags.
    field_->setOnAdvance([this] { view_.setFocusedField(view_.nextFormField(FormField::tags)); });
    column->addWidget(field_);
    counter_ = new CounterLine(this);
    counter_->setObjectName(QStringLiteral("tags_counter"));
    column->addWidget(counter_);

    connect(field_, &QLineEdit::textEdited, this,
            [this] { view_.setTagsBinding(form_look::keepWithin(field_, FormRules::tagsKept)); });
    connect(&view.vm(), &UploadViewModel::tagsChanged, this, &TagsRow::followTags);
    connect(defaultsButton_, &QToolButton::clicked, this,
            [this] { view_.panels().setShowDefaultTagsPopover(!view_.panels().showDefaultTagsPopover()); });
    connect(&view.panels(), &WindowPanels::showDefaultTagsPopoverChanged, this, &TagsRow::followPopoverFlag);
    // The popover flag is not read here, so a popover opens only on a later flag change.
    followTags();
}

void TagsRow::followTags() {
    // showText skips an identical text, so the model echoing a user edit does not move the cursor.
    form_look::showText(field_, view_.vm().tags());
    counter_->setCounters({FormRules::tagsCounter(view_.vm().tags())});
}

void TagsRow::followPopoverFlag() {
    if (!view_.panels().showDefaultTagsPopover()) {
        if (popover_) popover_->close();
        return;
    }
    // An open popover is not opened twice, and a hidden row has no anchor to show one at, though
    // the flag stays set.
    if (popover_ || !isVisible()) return;
    // A fresh panel each time, so its add field starts empty.
    popover_ = new DefaultTagsPopover(view_.vm(), this);
    // However the popover closes, the flag is cleared, so the next click on the button opens it
    // again.
    connect(popover_, &DefaultTagsPopover::closed, this, [this] { view_.panels().setShowDefaultTagsPopover(false); });
    popover_->popUpAt(*defaultsButton_);
}

void TagsRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The anchor is gone with the row.
    if (popover_) popover_->close();
}

}  // namespace vellomar
