/*
 * Builds Request records from parsed Beast heads. request_from_head copies the method and target,
 * lower-cases header names, and splits the path from a form-decoded query. parse_request runs a
 * whole byte string through a Beast parser, then reuses request_from_head for the head and adds
 * the body.
 */
#include "http/request_reader.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "platform/text.hpp"

namespace marquill {

namespace bhttp = boost::beast::http;

Request request_from_head(const bhttp::request_header<>& head, unsigned short port) {
  Request request;
  request.method = std::string(head.method_string());
  request.target = std::string(head.target());
  request.port = port;
  for (const auto& field : head)
    request.headers.emplace(ascii_lower(std::string(field.name_string())), std::string(field.value()));
  auto q = request.target.find('?');
  request.path = request.target.substr(0, q);
  // Only the first '?' splits: "/a?b?c" gives the path "/a" and the query "b?c".
  if (q != std::string::npos) request.query_pairs = parse_query(std::string_view(request.target).substr(q + 1));
  return request;
}

std::optional<Request> parse_request(std::string_view raw, std::size_t max_body) {
  bhttp::request_parser<bhttp::string_body> parser;
  parser.header_limit(64 * 1024);
  parser.body_limit(max_body);
  parser.eager(true);
  boost::beast::error_code ec;
  std::size_t used = parser.put(boost::asio::buffer(raw.data(), raw.size()), ec);
  // When every byte was taken and the message is still open, put_eof tells the parser the input
  // has ended, so it either completes or reports an error.
  if (!ec && !parser.is_done() && used == raw.size()) parser.put_eof(ec);
  if (ec || !parser.is_done()) return std::nullopt;
  // Port 0: raw bytes carry no listening port.
  Request request = request_from_head(parser.get().base(), 0);
  request.body = parser.get().body();
  return request;
}

}  // namespace marquill
