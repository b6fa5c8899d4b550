/*
 * Builds one saved draft's card from SavedDraftCardContent: a row of pills, date and delete, a
 * video row with Edit Post, a missing-files warning that starts hidden, and details behind a
 * chevron. Expansion works by request. The chevron and setExpanded emit expansionRequested, and
 * the owner answers with showExpanded, which then changes the chevron and the details. checkFiles
 * asks the disk in the background, and showFilesMissing shows the answer as the warning and the
 * border. Every visible change ends in updateAccessibleName, so the spoken name keeps up with what
 * the card shows.
 */
#include "ui/panels/saved_draft_card.h"

#include "core/background_call.h"
#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/panels/chevron_button.h"
#include "ui/panels/clamped_label.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/platform_pill_view.h"
#include "ui/panels/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellomar {
namespace {

QColor warningColor() { return palette::warningOrange(); }
constexpr int detailLabelWidth = 76;

}  // namespace

// content_ is built from the draft_ member, which the header declares before it, so draft_ is
// already copied when of() reads it.
SavedDraftCard::SavedDraftCard(const Draft& draft, const QString& dateText, std::function<void()> onEdit,
                               std::function<void()> onDelete, bool expanded, QWidget* parent)
    : CardFrame(parent), draft_(draft), content_(SavedDraftCardContent::of(draft_)), dateText_(dateText) {
    setObjectName(QStringLiteral("saved_card"));
    const SavedDraftCardContent& content = content_;
    const QColor grey = palette::grey();
    const QColor ink = palette::ink();
    const QColor muted = palette::mutedInk();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout();
    top->setSpacing(6);
    for (const QString& key : content.platforms) top->addWidget(new PlatformPillView(key, false, this));
    top->addStretch(1);
    auto* date = plainLabel(dateText, theme::font(11), muted, this);
    date->setObjectName(QStringLiteral("saved_date"));
    top->addWidget(date);
    auto* remove = new SymbolButton(QStringLiteral("trash"), 11, grey, this);
    remove->setObjectName(QStringLiteral("saved_delete"));
    remove->setAccessibleName(QStringLiteral("Delete draft"));
    // The callbacks may be empty; a press then does nothing.
    connect(remove, &QAbstractButton::clicked, this, [onDelete] {
        if (onDelete) onDelete();
    });
    top->addWidget(remove);
    layout->addLayout(top);

    auto* video = new QHBoxLayout();
    video->setSpacing(6);
    ClampedLabel* name = nullptr;
    // Without a video file the row shows the no-video text in grey italic instead of a name.
    if (content.videoFileName) {
        name = new ClampedLabel(*content.videoFileName, theme::font(13), ink, 1, this);
    } else {
        QFont italic = theme::font(13);
        italic.setItalic(true);
        name = new ClampedLabel(SavedDraftCardContent::noVideoText(), italic, grey, 1, this);
    }
    name->setObjectName(QStringLiteral("saved_video"));
    video->addWidget(name, 1);
    QPushButton* edit = PanelChrome::filledButton(QStringLiteral("Edit Post"), theme::font(11, QFont::DemiBold),
                                                  palette::ink.hex(), palette::yellow().name(), 6, this, 8, 4);
    edit->setObjectName(QStringLiteral("saved_edit"));
    connect(edit, &QPushButton::clicked, this, [onEdit] {
        if (onEdit) onEdit();
    });
    video->addWidget(edit);
    layout->addLayout(video);

    warning_ = new QWidget(this);
    warning_->setObjectName(QStringLiteral("saved_warning"));
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(6);
    auto* triangle = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 10, warningColor(), warning_);
    triangle->setAccessibleName(QStringLiteral("Warning"));
    warningRow->addWidget(triangle);
    warningRow->addWidget(
        new ClampedLabel(SavedDraftCardContent::missingFilesText(), theme::font(10), warningColor(), 1, warning_), 1);
    warning_->hide();
    layout->addWidget(warning_);

    chevron_ = new ChevronButton(QStringLiteral("Show details"), QStringLiteral("Hide details"), this);
    chevron_->setObjectName(QStringLiteral("saved_chevron"));
    connect(chevron_, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    layout->addWidget(chevron_, 0, Qt::AlignLeft);

    details_ = new QWidget(this);
    details_->setObjectName(QStringLiteral("saved_details"));
    auto* rows = new QVBoxLayout(details_);
    rows->setContentsMargins(0, 2, 0, 0);
    rows->setSpacing(4);
    // Labels in a frame of exactly 76, so every value starts 6 after it: in
    // the narrower cut of the face where a label would not fit, and wrapped
    // where even that is too wide.
    QFont labelFont = theme::font(10, QFont::Bold);
    for (const SavedDraftCardContent::Detail& detail : content.details) {
        // The first label wider than 76 switches the font for every label, so all the rows share
        // one face; the loop stops there.
        if (QFontMetrics(labelFont).horizontalAdvance(detail.label) > detailLabelWidth) {
            labelFont.setStretch(QFont::SemiCondensed);
            break;
        }
    }
    for (const SavedDraftCardContent::Detail& detail : content.details) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        QLabel* label = plainLabel(detail.label, labelFont, muted, details_);
        label->setObjectName(QStringLiteral("saved_detail_label"));
        label->setFixedWidth(detailLabelWidth);
        label->setWordWrap(true);
        row->addWidget(label, 0, Qt::AlignTop);
        auto* value = new ClampedLabel(detail.value, theme::font(10), grey, 3, details_);
        value->setObjectName(QStringLiteral("saved_detail_value"));
        // Label and value are joined for a screen reader, read as "label: value".
        value->setAccessibleName(detail.label + QStringLiteral(": ") + detail.value);
        row->addWidget(value, 1, Qt::AlignTop);
        rows->addLayout(row);
    }
    // Built open, as the list remembers it: no turn to show.
    details_->setVisible(expanded);
    // false: built without the chevron's turn, where showExpanded passes true.
    chevron_->setOpen(expanded, false);
    layout->addWidget(details_);
    updateAccessibleName();
}

void SavedDraftCard::checkFiles() {
    // The disk may be slow to answer (a network folder, a drive waking up): look off the GUI
    // thread. A card gone before the answer hears nothing; only the latest look counts.
    const int check = ++checks_;
    // The draft is captured as a copy, so the background thread never reads the card's member.
    continueOn(this, runInBackground([draft = draft_] { return SavedDraftCardContent::filesMissing(draft); }),
               [this, check](const QFuture<bool>& done) {
                   if (check == checks_) showFilesMissing(done.result());
               });
}

void SavedDraftCard::showFilesMissing(bool missing) {
    filesMissing_ = missing;
    warning_->setVisible(filesMissing_);
    if (filesMissing_) {
        // Missing files get a 1.5-wide warning border; otherwise the border is 1 wide in muted
        // ink.
        setBorder(warningColor(), 1.5);
    } else {
        setBorder(palette::mutedInk(), 1);
    }
    updateAccessibleName();
}

bool SavedDraftCard::isExpanded() const { return chevron_->isOpen(); }

void SavedDraftCard::setExpanded(bool expanded) {
    // Only a real change is asked for. The card stays as it is until showExpanded comes.
    if (expanded != isExpanded()) Q_EMIT expansionRequested(expanded);
}

void SavedDraftCard::showExpanded(bool expanded) {
    // An unchanged state is ignored, so the chevron does not turn again when the owner answers
    // with the state already shown.
    if (expanded == isExpanded()) return;
    chevron_->setOpen(expanded, true);
    details_->setVisible(expanded);
    updateAccessibleName();
}

void SavedDraftCard::updateAccessibleName() {
    // The name depends on the date, the missing files and the expansion, so it is rebuilt after
    // any of them changes.
    setAccessibleName(content_.spoken(dateText_, filesMissing_, isExpanded()));
}

}  // namespace vellomar
