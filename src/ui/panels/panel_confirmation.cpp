#include "ui/panels/panel_confirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace vellomar::PanelConfirmation {

QMessageBox* ask(QWidget* parent, const QString& question, const QString& explanation, const QString& action,
                 std::function<void()> confirmed, const QString& keepLabel) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(question);
    box->setText(question);
    box->setInformativeText(explanation);
    QPushButton* destructive = box->addButton(action, QMessageBox::DestructiveRole);
    destructive->setObjectName(QStringLiteral("confirm_action"));
    QPushButton* cancel = keepLabel.isEmpty() ? box->addButton(QMessageBox::Cancel)
                                              : box->addButton(keepLabel, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("confirm_cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [box, destructive, confirmed](QAbstractButton* button) {
        // The box closes itself after any button.
        if (button == destructive && confirmed) confirmed();
    });
    box->open();
    return box;
}

}  // namespace vellomar::PanelConfirmation
