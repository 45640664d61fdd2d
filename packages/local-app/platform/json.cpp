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

json parse_json(std::string_view text) { return json::parse(text.begin(), text.end()); }

}  // namespace marquill
