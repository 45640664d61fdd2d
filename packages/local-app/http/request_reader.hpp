#pragma once
// Turning the bytes of an HTTP request into a Request record.
#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>

#include <optional>
#include <string_view>

#include "http/request.hpp"

namespace marquill {

// Method, target, path, form-decoded query and headers (names lower-cased;
// a repeated header keeps its first value) of a parsed request head.
Request request_from_head(const boost::beast::http::request_header<>& head, unsigned short port);

// One whole request from raw bytes, body included (at most `max_body`
// bytes); nullopt when the bytes are malformed, incomplete or too large.
std::optional<Request> parse_request(std::string_view raw, std::size_t max_body);

}  // namespace marquill
