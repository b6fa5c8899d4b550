#pragma once

#include <QAccessible>

class QWidget;

namespace vellomar {

// Lets a plain widget read as another role to a screen reader (a list, an
// item of a list). Each window installs the factories once, with the toggle
// pills' own interface, before it builds the widgets that ask for a role.
void installAccessibleRoles();
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace vellomar
