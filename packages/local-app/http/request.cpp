/*
 * Request accessors and Response factories for the HTTP layer, plus URL percent-decoding, query
 * parsing and percent-encoding. Query pairs come from parse_query, headers are looked up by
 * lower-cased name, and every JSON reply goes through Response::json_body.
 */
#include "http/request.hpp"

#include "platform/text.hpp"

namespace marquill {

std::string Request::query(const std::string& name) const {
  // The first pair with this name and a non-empty value wins: "a=&a=x" gives "x". A missing name
  // gives "".
  for (const auto& [key, value] : query_pairs)
    if (key == name && !value.empty()) return value;
  return {};
}

std::string Request::header(const std::string& name) const {
  // The asked name is lower-cased, so lookups match only if headers were stored under lower-case
  // keys.
  auto it = headers.find(ascii_lower(name));
  return it == headers.end() ? std::string() : it->second;
}

json Request::json_body() const {
  // An empty body counts as {}, so a request without a body passes the object check in
  // json_object_body.
  if (body.empty()) return json::object();
  return parse_json(body);
}

std::optional<json> Request::json_object_body(std::string& error) const {
  json body;
  try {
    body = json_body();
  } catch (const json::parse_error&) {
    error = "Request body must be valid JSON.";
    return std::nullopt;
  }
  if (!body.is_object()) {
    error = "Request body must be a JSON object.";
    return std::nullopt;
  }
  return body;
}

Response Response::json_body(const json& value, int status) {
  Response r;
  r.status = status;
  r.body = dump_compact(value);
  return r;
}

Response Response::text(std::string body, int status, std::string content_type) {
  Response r;
  r.status = status;
  r.content_type = std::move(content_type);
  r.body = std::move(body);
  return r;
}

Response Response::bytes(std::string body, std::string content_type, int status) {
  return text(std::move(body), status, std::move(content_type));
}

Response Response::no_content() {
  Response r;
  r.status = 204;
  r.bare = true;
  return r;
}

// Error replies share one shape, {"error": message}, with the given status.
Response Response::error(const std::string& message, int status) {
  return json_body(json{{"error", message}}, status);
}

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string percent_decode(std::string_view text, bool plus_as_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // With plus_as_space, "a+b" decodes to "a b" while "%2B" decodes to "+". A "%" without two hex
    // digits after it is kept literally, so "%zz" and a trailing "100%" stay as they are, while
    // "a%2Fb" becomes "a/b".
    char c = text[i];
    if (c == '+' && plus_as_space) {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& part : split(query, '&')) {
    if (part.empty()) continue;
    auto eq = part.find('=');
    // Key and value are decoded separately after splitting on the first "=", so an encoded "%3D"
    // never splits a pair. A part without "=" gets an empty value, and empty parts from "&&" are
    // skipped.
    std::string key = percent_decode(std::string_view(part).substr(0, eq), true);
    std::string value = eq == std::string::npos ? std::string()
                                                : percent_decode(std::string_view(part).substr(eq + 1), true);
    out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

std::string percent_encode(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Only unreserved characters (letters, digits, "-", ".", "_", "~") pass through. Every other
  // byte, including each byte of a multi-byte UTF-8 character, becomes "%" plus two upper-case hex
  // digits: a blank becomes "%20".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits give the first hex digit and the low four bits the second, so "/"
      // (0x2F) becomes "%2F".
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

}  // namespace marquill
