#pragma once
// JSON values are nlohmann ordered_json everywhere: key order is part of
// several file formats, and integers, floats and booleans stay distinct.
#include <nlohmann/json.hpp>
#include <string>

namespace marquill {

using json = nlohmann::ordered_json;

// One-line JSON as answered by the API: ", " and ": " separators, non-ASCII
// written as lowercase \u escapes (surrogate pairs above U+FFFF).
std::string dump_compact(const json& value);

// Two-space indented JSON with \u escapes, no final newline: the form of
// agenda.json, the settings file and the app state file.
std::string dump_pretty(const json& value);

// Whether a value counts as present: not null, false, 0, "", [] or {}.
bool json_truthy(const json& value);

// Parses JSON text; throws nlohmann::json::parse_error on malformed input.
json parse_json(std::string_view text);

// The description of a JSON error without the library's "[json.exception…] "
// tag, for messages shown to the user.
std::string json_error_reason(const json::exception& error);

}  // namespace marquill
