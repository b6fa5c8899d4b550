#include "ui/panels/history_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

HistoryPanel::HistoryPanel(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("history_panel"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("History"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
