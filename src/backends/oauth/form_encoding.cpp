#include "backends/oauth/form_encoding.h"

#include <QUrl>

namespace vellomar {

// Joins the fields in their order as percent-encoded name=value pairs with "&" between them, so an
// empty list gives an empty array and {("a", "x y")} gives "a=x%20y".
QByteArray formEncoded(const FormFields& fields) {
    QByteArray encoded;
    for (const auto& [name, value] : fields) {
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

}  // namespace vellomar
