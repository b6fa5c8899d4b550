#include "ui/panels/whats_new_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

WhatsNewPanel::WhatsNewPanel(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("whats_new_panel"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("What's New"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
