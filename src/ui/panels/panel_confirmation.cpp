#include "ui/panels/panel_confirmation.h"

#include "ui/look/palette.h"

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
    // Marked as the one that destroys, as the desktop marks such a button:
    // white on red. The style lightens and fades the face, so the red is deep
    // enough for white to read at 5:1 or more; red text on the grey face reads at 2.7:1.
    QPalette marked = destructive->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        marked.setColor(group, QPalette::Button, palette::destructive());
        marked.setColor(group, QPalette::ButtonText, palette::white());
    }
    destructive->setPalette(marked);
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
