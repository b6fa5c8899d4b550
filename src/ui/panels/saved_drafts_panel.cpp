#include "ui/panels/saved_drafts_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellomar {

SavedDraftsPanel::SavedDraftsPanel(const UiEnvironment&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("saved_drafts_panel"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Saved drafts"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace vellomar
