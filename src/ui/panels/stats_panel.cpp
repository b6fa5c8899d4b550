#include "ui/panels/stats_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

StatsPanel::StatsPanel(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stats_panel"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Statistics"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
