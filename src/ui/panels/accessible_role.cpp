#include "ui/panels/accessible_role.h"

#include "ui/controls/toggle_pill.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace vellomar {
namespace {

constexpr char accessibleRole[] = "vellomar_accessible_role";

QAccessibleInterface* accessibleByRole(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role = widget->property(accessibleRole);
    return role.isValid() ? new QAccessibleWidget(widget, QAccessible::Role(role.toInt())) : nullptr;
}

}  // namespace

void installAccessibleRoles() {
    // Qt adds a factory once however often it is installed, so each window may call this.
    QAccessible::installFactory(&accessibleByRole);
    QAccessible::installFactory(&TogglePill::accessibleInterface);
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(accessibleRole, int(role));
    // Setting the name announced the widget, which made its interface before the
    // role was known: make it anew.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace vellomar
