#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace vellomar {

// One item of a URL query: "name" alone has no value, "name=" the empty one.
struct QueryItem {
    QString name;
    std::optional<QString> value;

    friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// The percent-decoded items of a URL query, in order; absent when the text is
// not a valid query (a character a query may not hold, a broken %-escape).
std::optional<std::vector<QueryItem>> parseQueryItems(QStringView query);

// The value of the first item with exactly this name; absent when there is
// no such item or that item has no value.
std::optional<QString> firstQueryValue(const std::vector<QueryItem>& items, QStringView name);

}  // namespace vellomar
