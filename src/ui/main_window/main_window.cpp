#include "ui/main_window/main_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

MainWindow::MainWindow(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("main_window"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Vellomar"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
