/*
 * Lays out a form row as a header line above a content widget, which it reparents to itself. The
 * header holds the uppercased label, then any platform badges, then a stretch. setBadges rebuilds
 * the badges only when the codes differ from those badges() reads back from the current badge
 * widgets.
 */
#include "ui/form/labelled_row.h"

#include "ui/controls/plain_label.h"
#include "ui/form/form_look.h"
#include "ui/form/platform_badge.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

QFont LabelledRow::labelFont() {
    QFont font = theme::font(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

LabelledRow::LabelledRow(const QString& label, QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    header_ = new QHBoxLayout;
    header_->setSpacing(5);
    header_->addWidget(plainLabel(label.toUpper(), labelFont(), palette::mutedInk(), this));
    header_->addStretch(1);
    column->addLayout(header_);
    content->setParent(this);
    column->addWidget(content);
}

void LabelledRow::setBadges(const QStringList& codes) {
    // The same codes in the same order need no new widgets.
    if (codes == badges()) return;
    for (PlatformBadge* badge : badges_) {
        // Hidden at once, because deleteLater only removes the widget once control returns to the
        // event loop.
        badge->hide();
        badge->deleteLater();
    }
    badges_.clear();
    for (const QString& code : codes) {
        auto* badge = new PlatformBadge(code, this);
        // After the label and the badges before it, ahead of the stretch.
        header_->insertWidget(header_->count() - 1, badge);
        badges_.append(badge);
    }
}

QStringList LabelledRow::badges() const {
    QStringList codes;
    for (const PlatformBadge* badge : badges_) codes.append(badge->code());
    return codes;
}

}  // namespace vellomar
