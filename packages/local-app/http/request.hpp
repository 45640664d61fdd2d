#pragma once
// The request and response records that route handlers see. The Beast
// server core (http/server.cpp) fills a Request and writes a Response.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json.hpp"

namespace marquill {

struct Request {
  std::string method;  // "GET", "PUT" or "POST"
  std::string target;  // as received: path and query
  std::string path;    // the target without its query, not percent-decoded
  std::vector<std::pair<std::string, std::string>> query_pairs;  // form-decoded, in order
  std::map<std::string, std::string> headers;                    // names lower-cased
  std::string body;
  unsigned short port = 0;  // the port this server listens on

  // First non-empty value of a query parameter; empty text when absent.
  std::string query(const std::string& name) const;
  // Header value by case-insensitive name; empty text when absent.
  std::string header(const std::string& name) const;
  // The body parsed as JSON; an empty body is an empty object. Throws
  // nlohmann::json::parse_error on malformed JSON.
  json json_body() const;
  // The body when it is a JSON object (an empty body is {}); otherwise
  // nullopt, with the reason for a 400 answer in `error`.
  std::optional<json> json_object_body(std::string& error) const;
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  // For 204 answers: no Content-Type, Content-Length or Cache-Control.
  bool bare = false;
  // Runs after the answer has been written and the connection closed.
  std::function<void()> after_send;

  static Response json_body(const json& value, int status = 200);
  static Response text(std::string body, int status = 200, std::string content_type = "text/plain");
  static Response bytes(std::string body, std::string content_type, int status = 200);
  static Response no_content();
  static Response error(const std::string& message, int status);
};

// Form decoding of a query string: percent escapes decoded, "+" as a blank.
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query);
std::string percent_decode(std::string_view text, bool plus_as_space);
// Percent-encodes everything but unreserved characters (letters, digits, "-._~").
std::string percent_encode(std::string_view text);

}  // namespace marquill
