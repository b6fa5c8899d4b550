/*
 * Checks a URL query, splits it into percent-decoded name and value items, and finds the first
 * item with a given name. The whole query is checked character by character before any splitting,
 * so a single bad character or escape rejects all of it.
 */
#include "backends/loopback/query_items.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

namespace vellomar {
namespace {

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Unreserved, sub-delimiters, ":", "@", "/" and "?": what a query may hold unescaped.
bool isQueryCharacter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
        return true;
    }
    return QStringView(u"-._~!$&'()*+,;=:@/?").contains(QChar(c));
}

bool isValidQuery(QStringView query) {
    for (qsizetype i = 0; i < query.size(); ++i) {
        const char16_t c = query[i].unicode();
        if (c == u'%') {
            // A '%' needs two hex digits after it: "a%20" passes, while "a%2" fails because i + 2
            // reaches the size.
            if (i + 2 >= query.size() || !isHexDigit(query[i + 1].unicode()) || !isHexDigit(query[i + 2].unicode())) {
                return false;
            }
            i += 2;
        } else if (!isQueryCharacter(c)) {
            return false;
        }
    }
    return true;
}

// Absent when the decoded bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView text) {
    // toLatin1 loses nothing here because isValidQuery admits only ASCII; '+' is kept as it is and
    // is not turned into a space.
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toLatin1());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

}  // namespace

std::optional<std::vector<QueryItem>> parseQueryItems(QStringView query) {
    if (!isValidQuery(query)) {
        return std::nullopt;
    }
    std::vector<QueryItem> items;
    // An empty query gives no items, not one item with an empty name.
    if (query.isEmpty()) {
        return items;
    }
    for (const QStringView piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        const QStringView rawName = equals < 0 ? piece : piece.left(equals);
        QueryItem item;
        // A name that is not UTF-8 becomes empty, while such a value becomes absent; "a&b=" gives
        // a with no value and b with the empty one.
        item.name = percentDecoded(rawName).value_or(QString());
        if (equals >= 0) {
            item.value = percentDecoded(piece.mid(equals + 1));
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<QString> firstQueryValue(const std::vector<QueryItem>& items, QStringView name) {
    for (const auto& item : items) {
        if (item.name == name) {
            // Stops at the first match even when that item has no value, so "code&code=x" yields
            // nothing.
            return item.value;
        }
    }
    return std::nullopt;
}

}  // namespace vellomar
