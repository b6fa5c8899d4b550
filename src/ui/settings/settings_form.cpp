/*
 * Builds the settings form: a column of sections, each made of a header label, a rounded box of
 * rows and an optional footer caption. It also holds the shared colours, fonts and bordered button
 * the tabs use. addSection creates a section owned by the form and appends it to the column.
 * addRow and addLabelledRow move each row into the section's box and pad it vertically, so the
 * hairlines SectionBox paints between visible rows sit clear of the content. setFooter creates its
 * caption once and after that only changes its text.
 */
#include "ui/settings/settings_form.h"

#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellomar {
namespace settings_look {

// The dark system colours the settings window draws its states in.
QColor secondary() { return palette::white.alpha(140); }
QColor tertiary() { return palette::white.alpha(64); }
// The fonts differ only in the point size passed to theme::font: 13 for body text, and 11 and 10
// for the two caption sizes.
QFont bodyFont() { return theme::font(13); }
QFont captionFont() { return theme::font(11); }
QFont caption2Font() { return theme::font(10); }

}  // namespace settings_look

namespace {

// The padding addRow puts above and below each row's content. Because rows_ has spacing 0, two
// neighbouring rows' contents end up 12 apart, with the hairline between them.
constexpr int rowInset = 6;

// The style's own button keeps about 3 pixels between its text and its border.
class BorderedButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Adds 8 on each side and 3 above and below to the style's hint, so width grows by 16 and
    // height by 6; for example, an 80×22 hint becomes 96×28.
    QSize sizeHint() const override { return QPushButton::sizeHint() + QSize(2 * 8, 2 * 3); }
    // Using the padded hint as the minimum stops layouts from squeezing the button below it.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The rounded box of a section, with a hairline between each two visible rows.
class SectionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the 1-pixel border on whole pixels, so antialiasing draws it
        // crisply instead of spreading it over two pixels.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, palette::white.alpha(13));
        painter.setPen(QPen(palette::white.alpha(20), 1));
        painter.drawPath(shape);
        bool first = true;
        // The rows are what the box lays out; a focus ring over them is no row.
        for (int index = 0; index < layout()->count(); ++index) {
            // widget() is null for spacers and nested layouts, and these are skipped just like
            // hidden rows.
            QWidget* row = layout()->itemAt(index)->widget();
            if (!row || row->isHidden()) {
                continue;
            }
            // A line goes at the top of every visible row except the first, so hidden rows leave
            // no doubled or stray separator. It runs 12 in from each side, matching the rows' side
            // margins.
            if (!first) {
                const double y = row->geometry().top() + 0.5;
                painter.drawLine(QPointF(12, y), QPointF(width() - 12, y));
            }
            first = false;
        }
    }
};

}  // namespace

namespace settings_look {

QPushButton* borderedButton(const QString& text, const QString& objectName) {
    auto* button = new BorderedButton(text);
    button->setObjectName(objectName);
    button->setFont(bodyFont());
    return button;
}

}  // namespace settings_look

SettingsSection::SettingsSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The header is indented 10 through its contents margins; the footer uses the same inset, so
    // both line up.
    QLabel* title = plainLabel(header, theme::font(11, QFont::DemiBold), settings_look::secondary(), this);
    title->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(title);

    box_ = new SectionBox(this);
    // rows_ is the box's own layout, so SectionBox::paintEvent walks exactly the rows added
    // through addRow.
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(12, 4, 12, 4);
    rows_->setSpacing(0);
    layout->addWidget(box_);
}

void SettingsSection::addRow(QWidget* row) {
    // Moving the row into the box first gives the section ownership, even if the caller created
    // the row with no parent.
    row->setParent(box_);
    row->setMinimumHeight(28);
    // Only the top and bottom margins are replaced. A row with its own layout gets the inset on
    // that layout, and a plain label gets it on its contents margins. Any other widget is added
    // without padding.
    if (QLayout* layout = row->layout()) {
        const QMargins margins = layout->contentsMargins();
        layout->setContentsMargins(margins.left(), rowInset, margins.right(), rowInset);
    } else if (qobject_cast<QLabel*>(row)) {
        const QMargins margins = row->contentsMargins();
        row->setContentsMargins(margins.left(), rowInset, margins.right(), rowInset);
    }
    rows_->addWidget(row);
}

QWidget* SettingsSection::addLabelledRow(const QString& label, QWidget* value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QLabel* name = plainLabel(label, settings_look::bodyFont(), palette::white(), row);
    // A fixed horizontal policy keeps the name at its text width, so the value's stretch of 1
    // takes all the remaining space.
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Top alignment keeps the name level with the value's first line when the value wraps onto
    // several lines.
    layout->addWidget(name, 0, Qt::AlignTop);
    value->setParent(row);
    if (auto* text = qobject_cast<QLabel*>(value)) {
        // A long value wraps under itself, aligned to the trailing side.
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    layout->addWidget(value, 1);
    // addRow then replaces this layout's zero top and bottom margins with rowInset.
    addRow(row);
    return row;
}

QLabel* SettingsSection::setFooter(const QString& text) {
    // The label is created only on the first call. It is appended to the section's layout after
    // box_, so it always sits below the rows.
    if (!footer_) {
        footer_ = plainLabel(QString(), settings_look::captionFont(), settings_look::secondary(), this);
        footer_->setObjectName(QStringLiteral("footer"));
        footer_->setWordWrap(true);
        footer_->setContentsMargins(10, 0, 0, 0);
        layout()->addWidget(footer_);
    }
    footer_->setText(text);
    return footer_;
}

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 16, 20, 20);
    column_->setSpacing(16);
}

// The section is owned by the form and appended below any earlier sections, 16 pixels apart with
// the column's spacing.
SettingsSection* SettingsForm::addSection(const QString& header, const QString& objectName) {
    auto* section = new SettingsSection(header, this);
    section->setObjectName(objectName);
    column_->addWidget(section);
    return section;
}

}  // namespace vellomar
