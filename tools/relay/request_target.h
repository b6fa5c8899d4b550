#pragma once

#include <string>
#include <string_view>

namespace vellomar {

// A request target split into its decoded path and its raw query.
struct RequestTarget {
    std::string path;
    std::string query;

    static RequestTarget split(std::string_view target);
    // The first value given for a name in the query, decoded ('+' is a space); empty when absent.
    std::string parameter(std::string_view name) const;
};

// %XX escapes resolved; a malformed escape stays as it stands.
std::string percentDecoded(std::string_view text, bool plusIsSpace);

}  // namespace vellomar
