#pragma once

#include "platform/sqlite/sql_value.h"

#include <QString>

namespace vellomar {

// One column of a table the program creates or extends. A null default means none.
struct ColumnDefinition {
    QString name;
    QString type;  // TEXT, BLOB, BOOLEAN, DATETIME or INTEGER
    bool notNull = false;
    SqlValue defaultValue;
};

}  // namespace vellomar
