/*
 * Serialises, tests and parses the ordered JSON values used across the app. dump_compact walks
 * objects and arrays itself so it can put a space after each comma and colon, and leaves every key
 * and scalar to the library's own escaping through dump_scalar. dump_pretty relies on the
 * library's indentation.
 */
#include "platform/json.hpp"

namespace marquill {

namespace {

std::string dump_scalar(const json& value) {
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

void dump_compact_into(const json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ", ";
      first = false;
      // The key is wrapped in a json string so it is quoted and escaped like any string value.
      // Example: {"a":[1,2]} comes out as {"a": [1, 2]}.
      out += dump_scalar(json(key));
      out += ": ";
      dump_compact_into(item, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ", ";
      first = false;
      dump_compact_into(item, out);
    }
    out += ']';
  } else {
    out += dump_scalar(value);
  }
}

}  // namespace

std::string dump_compact(const json& value) {
  std::string out;
  dump_compact_into(value, out);
  return out;
}

std::string dump_pretty(const json& value) {
  return value.dump(2, ' ', true, json::error_handler_t::replace);
}

bool json_truthy(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      return false;
    case json::value_t::boolean:
      return value.get<bool>();
    case json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case json::value_t::number_float:
      return value.get<double>() != 0.0;
    case json::value_t::string:
      return !value.get_ref<const std::string&>().empty();  // empty() is false for any string
    case json::value_t::array:
    case json::value_t::object:
    case json::value_t::binary:
      return !value.empty();
  }
  return false;
}

json parse_json(std::string_view text) { return json::parse(text.begin(), text.end()); }

std::string json_error_reason(const json::exception& error) {
  std::string text = error.what();
  // Library messages look like "[json.exception.type_error.302] type must be string", and
  // everything through the first "] " is dropped, leaving "type must be string". Text without that
  // tag comes back unchanged.
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find("] ");
    if (close != std::string::npos) text.erase(0, close + 2);
  }
  return text;
}

}  // namespace marquill
