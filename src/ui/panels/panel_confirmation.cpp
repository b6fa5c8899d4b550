#include "ui/panels/panel_confirmation.h"

#include "ui/controls/destructive_button.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace vellomar::PanelConfirmation {
namespace {

// Past this the explanation wraps; the box stays well inside the 800-wide window.
constexpr int widestSentence = 560;

}  // namespace

QMessageBox* ask(QWidget* parent, const QString& question, const QString& explanation, const QString& action,
                 std::function<void()> confirmed, const QString& keepLabel) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(question);
    box->setText(question);
    box->setInformativeText(explanation);
    // The box would take the question's width and wrap the explanation under it.
    if (auto* sentence = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        sentence->setMinimumWidth(std::min(sentence->fontMetrics().horizontalAdvance(explanation) + 1, widestSentence));
    }
    QPushButton* destructive = box->addButton(action, QMessageBox::DestructiveRole);
    destructive->setObjectName(QStringLiteral("confirm_action"));
    markDestructive(*destructive);
    QPushButton* cancel =
        keepLabel.isEmpty() ? box->addButton(QMessageBox::Cancel) : box->addButton(keepLabel, QMessageBox::RejectRole);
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
