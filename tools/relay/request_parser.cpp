/*
 * Implements the parser's callbacks: the request line fills the method and target, each header
 * line is counted, checked for folding and vetted by name, the end of the headers settles
 * keep-alive and body framing, and body bytes go to the sink. A refusal records its reason and
 * sets an error code, which ends the parse; refusal() then tells which rule was broken.
 */
#include "relay/request_parser.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <cstdint>

namespace vellomar {
namespace {

namespace http = boost::beast::http;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return boost::beast::iequals(boost::beast::string_view(a.data(), a.size()),
                                 boost::beast::string_view(b.data(), b.size()));
}

}  // namespace

void RequestParser::refuse(Refusal refusal, error_code& ec) {
    refusal_ = refusal;
    // Every refusal gives the same bad_field error, so refusal_ is what tells the reasons apart.
    ec = http::error::bad_field;
}

void RequestParser::on_request_impl(verb, string_view methodText, string_view target, int, error_code&) {
    head_.method.assign(methodText.data(), methodText.size());
    head_.target.assign(target.data(), target.size());
}

// Beast joins a folded value into a buffer of its own, or, when the first line
// holds nothing, hands out the text after the line break: either way the value
// does not follow its name's colon on the same line in the bytes received.
bool RequestParser::folded(string_view nameText, string_view value) const {
    // Compares addresses, so the name and value must both point into input_; a value lying
    // anywhere else counts as folded.
    const auto received = input_.data();
    const auto first = reinterpret_cast<std::uintptr_t>(received.data());
    const auto last = first + received.size();
    const auto nameEnd = reinterpret_cast<std::uintptr_t>(nameText.data() + nameText.size());
    const auto valueStart = reinterpret_cast<std::uintptr_t>(value.data());
    if (nameEnd < first || valueStart <= nameEnd || valueStart + value.size() > last) {
        return true;
    }
    // Between the name and its value: the colon and blanks only.
    const std::string_view between(nameText.data() + nameText.size(), valueStart - nameEnd);
    // The gap is never empty here, since the value starts after the name's end; for "Host:  a" the
    // gap is ":  " and passes, while a gap holding a line break fails.
    return between.front() != ':' || between.find_first_not_of(" \t", 1) != std::string_view::npos;
}

void RequestParser::on_field_impl(field name, string_view nameText, string_view rawValue, error_code& ec) {
    // Counted before any check, so with maxFields_ 50 the 51st line is refused, whatever its name.
    if (++fields_ > maxFields_) {
        return refuse(Refusal::tooManyFields, ec);
    }
    if (folded(nameText, rawValue)) {
        return refuse(Refusal::foldedField, ec);
    }
    const std::string_view value = trimmed(std::string_view(rawValue.data(), rawValue.size()));
    switch (name) {
    case field::content_encoding:
        // Never inflate what a stranger sends.
        if (!equalsIgnoringCase(value, "identity")) {
            return refuse(Refusal::encodedBody, ec);
        }
        break;
    case field::content_length:
        // One plain number; lists, signs and blanks are ways to smuggle a second request.
        if (sawLength_ || value.empty() ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return refuse(Refusal::badFraming, ec);
        }
        // A second Content-Length line is refused even when it repeats the same number.
        sawLength_ = true;
        break;
    case field::transfer_encoding:
        // Only the single word chunked, once: a list such as "gzip, chunked" or a second
        // Transfer-Encoding line is refused.
        if (sawTransferEncoding_ || !equalsIgnoringCase(value, "chunked")) {
            return refuse(Refusal::badFraming, ec);
        }
        sawTransferEncoding_ = true;
        break;
    case field::authorization:
        if (sawAuthorization_) {
            return refuse(Refusal::duplicateField, ec);
        }
        sawAuthorization_ = true;
        head_.authorization.assign(value);
        break;
    case field::range:
        // A repeated Range line replaces the earlier value; only Authorization is held to one
        // copy.
        head_.range.assign(value);
        break;
    case field::expect:
        head_.expectsContinue = equalsIgnoringCase(value, "100-continue");
        break;
    default:
        break;
    }
}

void RequestParser::on_header_impl(error_code&) {
    head_.keepAlive = keep_alive();
    // A Content-Length of 0, or neither header, means no body.
    head_.hasBody = chunked() || (content_length() && *content_length() > 0);
    if (content_length()) {
        head_.contentLength = *content_length();
    }
}

void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) {}

std::size_t RequestParser::on_body_impl(string_view body, error_code& ec) {
    // With no sink set, the bytes are dropped but still reported as consumed.
    if (sink_ && !sink_(std::string_view(body.data(), body.size()))) {
        ec = http::error::body_limit;
    }
    return body.size();
}

std::size_t RequestParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) {
    // Chunk payloads take the same path, so the sink sees the body the same way whatever the
    // framing.
    return on_body_impl(body, ec);
}

}  // namespace vellomar
