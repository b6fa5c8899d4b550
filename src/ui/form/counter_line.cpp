#include "ui/form/counter_line.h"

#include "ui/controls/plain_label.h"
#include "ui/form/form_look.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vellomar {

// Shows a row of counter labels pushed to the trailing edge by a leading stretch. setCounters
// grows the label pool when it needs more labels and never deletes any; it hides the extra ones
// instead.
CounterLine::CounterLine(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    layout_->addStretch(1);
}

void CounterLine::setCounters(const QList<FormCounter>& counters) {
    counters_ = counters;
    // Labels are only added, so a longer list later reuses them. For example, going from three
    // counters to one keeps three labels and hides two.
    while (labels_.size() < counters.size()) {
        auto* label =
            plainLabel(QString(), theme::monospacedDigitsFont(10, QFont::Medium), form_look::secondary(), this);
        layout_->addWidget(label);
        labels_.append(label);
    }
    for (qsizetype i = 0; i < labels_.size(); ++i) {
        QLabel* label = labels_.at(i);
        label->setVisible(i < counters.size());
        if (i >= counters.size()) continue;
        label->setText(counters.at(i).text);
        setTextColour(label, counters.at(i).warning ? palette::fieldError() : form_look::secondary());
    }
}

}  // namespace vellomar
