#pragma once
// The agenda manifest: normalization of a loosely shaped map into the
// canonical manifest that agenda.json holds, and its validation into
// blocking errors, warnings and a summary. Pure functions; no files.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/iso_time.hpp"
#include "platform/json.hpp"

namespace marquill {

inline constexpr std::string_view SCHEMA_VERSION = "marquill.agenda.v1";

inline constexpr std::array<std::string_view, 10> EVENT_TYPES = {
    "talk",  "keynote", "panel",      "workshop", "break",
    "lunch", "networking", "social", "logistics", "other"};

// An event has a note when its id and start are both present and non-empty.
bool notable(const json& event);

// Lower-cased (full Unicode), every run of characters other than a-z and 0-9
// turned into one hyphen, hyphens trimmed: "Café Day 2" gives "caf-day-2".
std::string slugify(std::string_view text);

// The ISO 8601 reading of an agenda time ("Z" stands for +00:00); nullopt for
// an empty or unreadable text.
std::optional<IsoTime> parse_datetime(std::string_view value);

// "{date}-{slugify(name)}": the conference folder's name.
std::string conference_slug(const json& manifest);

// A new, canonical manifest; the input is not modified. A non-map input
// counts as an empty map.
json normalize_manifest(const json& obj);

// {ok, manifest, errors, warnings, summary}. With `require_schema_version`,
// anything but the current schema id is an error instead of a warning.
json validate_manifest(const json& obj, bool require_schema_version = false);

namespace detail {

// The empty text for a missing value (one json_truthy calls false), else its text form (numbers in
// decimal), trimmed of white space.
std::string as_text(const json& value);
// obj[key], or null when obj is not a map or lacks the key.
const json& field(const json& obj, std::string_view key);
// The value when it is a list, else an empty list.
json as_list(const json& value);
// Text entries and {url, label|title} maps into {url[, label]} records.
json normalize_links(const json& value);
// How many timed events without room and track overlap another such event.
int parallel_without_room(const json& events);

}  // namespace detail

}  // namespace marquill
