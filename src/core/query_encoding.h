#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vellomar {

// Query or form items in the order they are sent.
using QueryPairs = QList<QPair<QString, QString>>;

// "name=value&name=value", every name and value percent-encoded as UTF-8 with
// only unreserved characters left as they are (a space as %20), so "+", "&",
// "=" and "#" in a value arrive as themselves (QUrlQuery would leave "+" to be
// read as a space). Serves as a query and as a form body alike.
QByteArray encodeQuery(const QueryPairs& pairs);

}  // namespace vellomar
