/*
 * Joins the pairs in list order with "&", each name and value percent-encoded; an empty list gives
 * an empty array.
 */
#include "backends/meta/query_encoding.h"

#include <QUrl>

namespace vellomar {

QByteArray encodeQuery(const QueryPairs& pairs) {
    QByteArray query;
    for (const auto& [name, value] : pairs) {
        if (!query.isEmpty()) {
            query += '&';
        }
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

}  // namespace vellomar
