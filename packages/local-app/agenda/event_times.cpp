/*
 * Applies the agenda's schedule offset to event times. schedule_integer validates the stored
 * offset. effective_event returns a copy whose start and end texts are parsed, moved in wall-clock
 * minutes and formatted again. displayed_note_time uses that copy to build the time a note is
 * shown with while an offset is set. now and parse_iso supply the clock and the parsing used with
 * these times. Only copies are shifted; the agenda passed in is not modified.
 */
#include "agenda/event_times.hpp"

#include <cstdlib>
#include <stdexcept>

#include "agenda/agenda_manifest.hpp"
#include "platform/errors.hpp"
#include "platform/quoted_text.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

// 1440 minutes is one day, and it bounds the offset in both directions.
constexpr int MAX_OFFSET = 1440;

std::string text_of(const json& value) {
  // Values that are not text go through as_text, so a number is read as its decimal form.
  return value.is_string() ? value.get<std::string>() : detail::as_text(value);
}

std::string shifted(const json& value, int offset) {
  const std::string text = text_of(value);
  const auto time = parse_iso_time(text);
  if (!time) throw ValueError("event time is not ISO 8601: " + quote_text(text));
  try {
    return format_iso_time(shift_wall_clock(*time, std::chrono::minutes{offset}));
  } catch (const std::out_of_range&) {
    throw ValueError("event time out of range after the schedule offset: " + quote_text(text));
  }
}

// Characters `from` to `to` (counting from 1) of a text, as far as it reaches.
std::string chars(const std::string& text, std::size_t from, std::size_t to) {
  // Example: chars of "YYYY-MM-DDTHH:MM:SS" from 12 to 16 gives "HH:MM". A text shorter than
  // `from` gives empty text, and substr clips a text that ends early.
  if (text.size() < from) return {};
  return text.substr(from - 1, to - from + 1);
}

}  // namespace

int schedule_integer(const json& value, const std::string& name) {
  if (value.is_number_integer()) {
    // Non-negative integers may be stored as unsigned, which cannot be below zero, so only the
    // upper bound is checked. Booleans and fractions fail is_number_integer: 90 passes, while 1441
    // and 2.5 throw.
    if (value.is_number_unsigned()) {
      if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(MAX_OFFSET))
        return static_cast<int>(value.get<std::uint64_t>());
    } else if (const auto v = value.get<std::int64_t>(); v >= -MAX_OFFSET && v <= MAX_OFFSET) {
      return static_cast<int>(v);
    }
  }
  throw ValueError(name + " must be an integer between -1440 and 1440.");
}

int schedule_offset(const json& agenda) {
  // A missing key means 0, but a key present with null throws, since null is not an integer.
  if (!agenda.is_object() || !agenda.contains("schedule_offset_minutes")) return 0;
  return schedule_integer(agenda["schedule_offset_minutes"], "schedule_offset_minutes");
}

json effective_event(const json& data, const json& event) {
  const int offset = schedule_offset(data);
  json out = event;
  // With offset 0 the copy is returned untouched, so unreadable times do not throw then.
  if (offset == 0 || !out.is_object()) return out;
  for (const char* key : {"start", "end"}) {
    const auto it = out.find(key);
    // Falsy times such as null or empty text are left as they are.
    if (it == out.end() || !json_truthy(*it)) continue;
    *it = shifted(*it, offset);
  }
  return out;
}

IsoTime now() {
  if (const char* value = std::getenv("MARQUILL_NOW"); value != nullptr) {
    // An unset or unreadable MARQUILL_NOW falls back to the system clock without error.
    if (auto parsed = parse_iso(json(value))) return *parsed;
  }
  IsoTime out;
  out.local = std::chrono::floor<Microseconds>(std::chrono::system_clock::now());
  out.offset = std::chrono::seconds{0};
  return out;
}

std::optional<IsoTime> parse_iso(const json& value) {
  if (!value.is_string()) return std::nullopt;
  auto parsed = parse_iso_time(value.get_ref<const std::string&>());
  // A time without an offset is taken as UTC, so the later utc() conversions do not depend on the
  // local zone.
  if (parsed && !parsed->offset) parsed->offset = std::chrono::seconds{0};
  return parsed;
}

std::optional<json> event_for_note(const json& data, std::string_view note_file) {
  const json& events = detail::field(data, "events");
  if (!events.is_array()) return std::nullopt;
  for (const auto& row : events)
    if (notable(row) && note_file_for_row(row) == note_file) return row;
  return std::nullopt;
}

std::string note_time_text(const std::string& start, const std::string& end, const std::string& timezone) {
  return chars(start, 1, 10) + " " + chars(start, 12, 16) + "\u2013" + chars(end, 12, 16) + " (" + timezone + ")";
}

std::optional<std::string> displayed_note_time(const json& agenda, std::string_view note_file) {
  if (!agenda.is_object()) return std::nullopt;
  const auto row = event_for_note(agenda, note_file);
  // With offset 0 the stored time is shown, so nullopt is returned before any projection.
  if (!row || schedule_offset(agenda) == 0) return std::nullopt;
  const json shown = effective_event(agenda, *row);
  const std::string start = text_of(detail::field(shown, "start"));
  const std::string end = text_of(detail::field(shown, "end"));
  // A missing conference or timezone yields empty text, giving "()" at the end of the line.
  const std::string timezone = text_of(detail::field(detail::field(agenda, "conference"), "timezone"));
  return note_time_text(start, end, timezone);
}

}  // namespace marquill
