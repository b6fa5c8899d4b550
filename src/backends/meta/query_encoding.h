#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vellomar {

// Query or form items in the order they are sent.
using QueryPairs = QList<QPair<QString, QString>>;

// "name=value&name=value", every name and value percent-encoded as UTF-8 with
// only unreserved characters left as they are, so "+", "&", "=" and "#" in a
// caption arrive as themselves (QUrlQuery would leave "+" to be read as a space).
QByteArray encodeQuery(const QueryPairs& pairs);

}  // namespace vellomar
