/*
 * Implements a popup frame for editing the default tag list. The constructor lays out a header
 * with a count and an on/off switch, the tag list, an input with an Add button, and Done, then
 * wires each control to the form model. Edits go to the model, and its defaultTagsChanged and
 * defaultTagsEnabledChanged signals drive followTags and followEnabled to refresh the view.
 * popUpAt places the window, and paintEvent draws the panel and an arrow at arrowTip, which stays
 * aimed at the anchor's middle even after the window is clamped to the screen.
 */
#include "ui/form/default_tags_popover.h"

#include "ui/controls/plain_label.h"
#include "ui/controls/toggle_pill.h"
#include "ui/form/form_look.h"
#include "ui/look/palette.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "ui/panels/clamped_label.h"
#include "window/form_text.h"
#include "window/upload_view_model.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellomar {

namespace {

// Both sheets have the same shape and differ only in colours, so the Add button keeps its size as
// it switches between enabled and disabled.
QString addButtonSheet(bool disabled) {
    return disabled ? QStringLiteral(
                          "QPushButton { color: %1; background: %2; border: none;"
                          " border-radius: 5px; padding: 5px 10px; }")
                          .arg(palette::codeInk.hex(), palette::deepBlue.hex())
                    : QStringLiteral(
                          "QPushButton { color: %1; background: %2; border: none;"
                          " border-radius: 5px; padding: 5px 10px; }")
                          .arg(palette::black.hex(), palette::amber.hex());
}

// One default tag: its text and a remove button.
QWidget* tagLine(const QString& tag, UploadViewModel& form, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("default_tag"));
    line->setStyleSheet(
        QStringLiteral("#default_tag { background: %1; border-radius: 5px; }").arg(palette::ink.rgba(26)));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(8, 5, 8, 5);
    // One line, cut with "…" before the remove button.
    auto* text = new ClampedLabel(tag, theme::font(12), palette::ink(), 1, line);
    text->setObjectName(QStringLiteral("default_tag_text"));
    auto* remove = new QToolButton(line);
    remove->setObjectName(QStringLiteral("default_tag_remove"));
    remove->setAccessibleName(QStringLiteral("Remove ") + tag);
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(symbols::icon(QStringLiteral("xmark"), palette::mutedInk()));
    remove->setIconSize(QSize(9, 9));
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    layout->addWidget(text, 1);
    layout->addWidget(remove);
    // The line goes with the list rebuilt by the removal, after this click is done.
    QObject::connect(remove, &QToolButton::clicked, line, [&form, tag] { form.removeDefaultTag(tag); });
    return line;
}

}  // namespace

DefaultTagsPopover::DefaultTagsPopover(UploadViewModel& form, QWidget* parent)
    : QFrame(parent, Qt::Popup), form_(form) {
    setObjectName(QStringLiteral("default_tags_popover"));
    // A press outside closes the popup and goes no further, so the anchor does not reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    // Closing deletes the popover, so each opening builds a fresh one; closed, emitted from
    // hideEvent, comes before that deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    // Only the panel and its arrow are drawn; around them the desktop shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    // The width is the 260-pixel panel plus the 8-pixel arrow strip on the leading side, 268 in
    // all. The layout's left margin adds the arrow length so the content starts inside the panel.
    setFixedWidth(panelWidth + arrowLength);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(arrowLength + 14, 14, 14, 14);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(
        plainLabel(QStringLiteral("Default Tags"), theme::font(12, QFont::DemiBold), palette::ink(), this));
    counter_ = plainLabel(QString(), theme::monospacedDigitsFont(10), palette::mutedInk(), this);
    counter_->setObjectName(QStringLiteral("default_tags_counter"));
    header->addWidget(counter_);
    header->addStretch(1);
    enabled_ = new TogglePill(QString(), this);
    enabled_->setObjectName(QStringLiteral("default_tags_enabled"));
    enabled_->setAccessibleName(QStringLiteral("Use default tags"));
    header->addWidget(enabled_);
    column->addLayout(header);

    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(4);
    column->addWidget(list_);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(palette::ink.rgba(60)));
    column->addWidget(divider);

    auto* addLine = new QHBoxLayout;
    addLine->setSpacing(6);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("default_tags_input"));
    input_->setPlaceholderText(QStringLiteral("Add tag\u2026"));
    input_->setAccessibleName(QStringLiteral("Add tag"));
    input_->setFont(theme::font(12));
    input_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 5px; padding: 4px 7px; }")
                              .arg(palette::ink.hex(), palette::ink.rgba(38), palette::ink.rgba(64)));
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setObjectName(QStringLiteral("default_tags_add"));
    add_->setFont(theme::font(11, QFont::Medium));
    add_->setCursor(Qt::PointingHandCursor);
    addLine->addWidget(input_, 1);
    addLine->addWidget(add_);
    column->addLayout(addLine);

    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("default_tags_done"));
    done->setFont(theme::font(12, QFont::DemiBold));
    done->setCursor(Qt::PointingHandCursor);
    done->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; padding: 7px; }")
            .arg(palette::black.hex(), palette::amber.hex()));
    column->addWidget(done);

    // A user toggle writes to the model. The model's change signal comes back to followEnabled,
    // which blocks the switch's signals so that setting it does not write again.
    connect(enabled_, &QAbstractButton::toggled, this, [this](bool on) { form_.setDefaultTagsEnabled(on); });
    connect(&form_, &UploadViewModel::defaultTagsEnabledChanged, this, &DefaultTagsPopover::followEnabled);
    connect(&form_, &UploadViewModel::defaultTagsChanged, this, &DefaultTagsPopover::followTags);
    connect(input_, &QLineEdit::textChanged, this, &DefaultTagsPopover::followInput);
    connect(input_, &QLineEdit::returnPressed, this, &DefaultTagsPopover::addTag);
    connect(add_, &QPushButton::clicked, this, &DefaultTagsPopover::addTag);
    connect(done, &QPushButton::clicked, this, &QWidget::close);
    followEnabled();
    followTags();
}

void DefaultTagsPopover::followEnabled() {
    const QSignalBlocker filling(enabled_);
    enabled_->setChecked(form_.defaultTagsEnabled());
}

bool DefaultTagsPopover::addDisabled() const {
    // Add is off for an entry of only spaces and tabs, and once the list holds maxDefaultTags.
    return form_text::trimSpacesAndTabs(input_->text()).isEmpty() ||
           form_.defaultTags().size() >= UploadViewModel::maxDefaultTags;
}

void DefaultTagsPopover::addTag() {
    const QString tag = form_text::trimSpacesAndTabs(input_->text());
    // The addDisabled checks are repeated because Return in the field calls this even while the
    // button is disabled.
    if (tag.isEmpty() || form_.defaultTags().size() >= UploadViewModel::maxDefaultTags) return;
    form_.addDefaultTag(tag);
    // Clearing the input fires textChanged, so followInput turns Add off again.
    input_->clear();
}

void DefaultTagsPopover::followTags() {
    const QStringList& tags = form_.defaultTags();
    counter_->setText(QString::number(tags.size()) + QStringLiteral("/10"));
    // Every row is rebuilt from the model each time. Lines are hidden at once but deleted later,
    // because a removal starts from a click on a button inside one of them.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* line = item->widget()) {
            line->hide();
            line->deleteLater();
        }
        delete item;
    }
    if (tags.isEmpty()) {
        auto* none = plainLabel(QStringLiteral("No defaults set."), theme::font(11), palette::codeInk(), list_);
        none->setObjectName(QStringLiteral("default_tags_none"));
        listLayout_->addWidget(none);
    }
    for (const QString& tag : tags) listLayout_->addWidget(tagLine(tag, form_, list_));
    // When the list is full, the field is disabled as well as the button.
    input_->setEnabled(tags.size() < UploadViewModel::maxDefaultTags);
    followInput();
    // adjustSize lets the popup's height follow the number of rows.
    adjustSize();
}

void DefaultTagsPopover::followInput() {
    const bool disabled = addDisabled();
    add_->setEnabled(!disabled);
    add_->setStyleSheet(addButtonSheet(disabled));
}

void DefaultTagsPopover::popUpAt(const QWidget& anchor) {
    adjustSize();
    const QRect bounds(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    // The arrow's tip a little off the anchor's trailing edge, at its middle.
    QPoint at(bounds.right() + 3, bounds.center().y() - height() / 2);
    if (const QScreen* screen = anchor.screen()) {
        const QRect room = screen->availableGeometry();
        // Keeps the window inside the screen's available area. The max keeps the upper bound from
        // falling below the lower one when the screen is narrower or shorter than the popover.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
    }
    // The anchor's middle is kept in global coordinates so arrowTip can still find it after the
    // clamp has moved the window.
    anchorY_ = bounds.center().y();
    move(at);
    show();
    input_->setFocus(Qt::PopupFocusReason);
}

QPoint DefaultTagsPopover::arrowTip() const {
    const int clear = 10 + arrowLength;
    // Example: with the window at global y 300, a height of 200 and anchorY_ at 310, the offset of
    // 10 is raised to 18, which is the 10 pixels of corner room plus the arrow length. The upper
    // limit is 182.
    return {0, std::clamp(anchorY_ - mapToGlobal(QPoint(0, 0)).y(), clear, std::max(clear, height() - clear))};
}

void DefaultTagsPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Emitted on every hide, including a close from Done or from a click outside.
    Q_EMIT closed();
}

void DefaultTagsPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The panel starts arrowLength in from the left. The arrow's base sits one pixel inside the
    // panel so the union leaves no seam.
    shape.addRoundedRect(QRectF(arrowLength, 0, width() - arrowLength, height()), 10, 10);
    const int tip = arrowTip().y();
    QPainterPath arrow;
    arrow.moveTo(arrowLength + 1, tip - arrowLength);
    arrow.lineTo(0, tip);
    arrow.lineTo(arrowLength + 1, tip + arrowLength);
    arrow.closeSubpath();
    painter.fillPath(shape.united(arrow), palette::paneBlue());
}

}  // namespace vellomar
