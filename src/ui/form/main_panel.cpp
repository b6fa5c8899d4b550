#include "ui/form/main_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

MainPanel::MainPanel(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("main_panel"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Upload form"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
