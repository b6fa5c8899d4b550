#pragma once

#include <QAccessible>

class QWidget;

namespace vellomar {

// Lets a plain widget read as another role to a screen reader (a list, an
// item of a list). The window installs the factory once, before it builds
// the widgets that ask for a role.
void installAccessibleRoles();
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace vellomar
