#include "ui/settings/settings_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

SettingsWindow::SettingsWindow(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings_window"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Settings"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
