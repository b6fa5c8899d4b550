#pragma once

#include "relay/http_exchange.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>

#include <functional>
#include <string_view>

namespace vellomar {

// An HTTP request parser that keeps only the headers the relay reads, counts
// the header lines, and refuses what a server on the internet should not
// accept: an encoded body, and any framing that two parsers could read in two
// ways, such as a header folded over several lines. The body goes straight to
// a callback, never into a buffer of its own.
class RequestParser : public boost::beast::http::basic_parser<true> {
public:
    enum class Refusal { none, tooManyFields, encodedBody, badFraming, duplicateField, foldedField };

    // `input` is the buffer the request is read into, which the parser is given.
    RequestParser(std::size_t maxFields, const boost::beast::flat_buffer& input)
        : maxFields_(maxFields), input_(input) {}

    const RequestHead& head() const { return head_; }
    Refusal refusal() const { return refusal_; }
    // Receives the body's bytes; false stops the parse with an error.
    void onBody(std::function<bool(std::string_view)> sink) { sink_ = std::move(sink); }

private:
    using error_code = boost::beast::error_code;
    using string_view = boost::beast::string_view;
    using verb = boost::beast::http::verb;
    using field = boost::beast::http::field;

    void refuse(Refusal refusal, error_code& ec);
    bool folded(string_view nameText, string_view value) const;
    void on_request_impl(verb method, string_view methodText, string_view target, int version, error_code& ec) override;
    void on_response_impl(int, string_view, int, error_code&) override {}
    void on_field_impl(field name, string_view nameText, string_view value, error_code& ec) override;
    void on_header_impl(error_code& ec) override;
    void on_body_init_impl(const boost::optional<std::uint64_t>& contentLength, error_code& ec) override;
    std::size_t on_body_impl(string_view body, error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) override;
    void on_finish_impl(error_code&) override {}

    const std::size_t maxFields_;
    const boost::beast::flat_buffer& input_;
    std::size_t fields_ = 0;
    bool sawLength_ = false;
    bool sawTransferEncoding_ = false;
    bool sawAuthorization_ = false;
    RequestHead head_;
    Refusal refusal_ = Refusal::none;
    std::function<bool(std::string_view)> sink_;
};

}  // namespace vellomar
