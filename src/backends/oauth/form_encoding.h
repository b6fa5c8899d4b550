#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vellomar {

using FormFields = QList<QPair<QString, QString>>;

// "name=value" pairs joined by "&", each value percent-encoded in full (a
// space as %20, "+", "&", "=" and "#" escaped): a query or a form body.
QByteArray formEncoded(const FormFields& fields);

}  // namespace vellomar
