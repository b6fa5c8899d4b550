#include "ui/panels/side_menu.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

SideMenu::SideMenu(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("side_menu"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Menu"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
