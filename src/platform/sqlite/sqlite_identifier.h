#pragma once

#include <QString>

namespace vellomar {

// A table or column name quoted for SQL. Names come from the program's own
// constants; anything but letters, digits and "_" is a programming error and throws.
QString sqlIdentifier(const QString& name);

}  // namespace vellomar
