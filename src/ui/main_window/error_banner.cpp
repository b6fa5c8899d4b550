/*
 * Builds a hidden row holding a red label of at most two lines and a Copy button. follow() then
 * shows, hides or retexts it from an optional error, and tells the caller whether what is on
 * screen changed.
 */
#include "ui/main_window/error_banner.h"

#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/main_window/copy_button.h"
#include "ui/panels/clamped_label.h"

#include <QHBoxLayout>

namespace vellomar {

ErrorBanner::ErrorBanner(const QString& name, Scheduler& scheduler, const QMargins& margins, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margins);
    row->setSpacing(4);
    // Outside text: never markup; two lines at most, the second ending in "…" when cut.
    text_ = new ClampedLabel(QString(), theme::font(10), palette::alarmRed(), 2, this);
    text_->setObjectName(name + QStringLiteral("_text"));
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);
    copy_ = new CopyButton(scheduler, this);
    copy_->setObjectName(name + QStringLiteral("_copy"));
    row->addWidget(copy_, 0, Qt::AlignTop);
    hide();
}

bool ErrorBanner::follow(const std::optional<QString>& error) {
    // Checked before anything is set. A change is either a flip between shown and hidden, or a
    // shown banner getting different text. Hidden to hidden, or the same text again, returns
    // false.
    const bool changed = isVisibleTo(parentWidget()) != error.has_value() || (error && text_->text() != *error);
    setVisible(error.has_value());
    if (error) {
        text_->setText(*error);
        copy_->setMessage(*error);
        setAccessibleName(*error);
    }
    return changed;
}

}  // namespace vellomar
