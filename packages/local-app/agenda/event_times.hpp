#pragma once
// Event times under the conference's schedule offset: agenda.json keeps the
// raw times (and note files keep their names); every displayed time is the
// raw one moved by `schedule_offset_minutes`.
#include <optional>
#include <string>
#include <string_view>

#include "platform/iso_time.hpp"
#include "platform/json.hpp"

namespace marquill {

// The value as a schedule offset: a JSON integer (not a boolean, not a
// number with a fraction or exponent) from -1440 to 1440. Throws ValueError
// "{name} must be an integer between -1440 and 1440." otherwise.
int schedule_integer(const json& value, const std::string& name);

// The agenda's stored offset (0 when absent), checked by schedule_integer.
int schedule_offset(const json& agenda);

// A copy of `event` whose non-empty `start` and `end` are moved by the
// agenda's offset (wall-clock arithmetic, the time's own UTC offset kept).
// With offset 0 the raw texts stay as they are. Throws ValueError for an
// invalid stored offset, or for an unreadable time while the offset is set.
json effective_event(const json& data, const json& event);

// The current time in UTC; MARQUILL_NOW, when it holds a readable ISO 8601
// time, replaces the clock (an offset-less value counts as UTC). The
// variable is read on every call.
IsoTime now();

// The ISO 8601 reading of a text, with an offset-less time given the UTC
// offset; nullopt for unreadable text and for values that are not text.
std::optional<IsoTime> parse_iso(const json& value);

// The first notable row of the agenda whose note file (named after its raw
// start) is `note_file`; nullopt when none is.
std::optional<json> event_for_note(const json& data, std::string_view note_file);

// "{date} {start}–{end} ({timezone})": the date from characters 1-10 of the
// start, the clock times from characters 12-16 of start and end.
std::string note_time_text(const std::string& start, const std::string& end, const std::string& timezone);

// The `time` a note is shown with while its conference runs on a schedule
// offset: "{date} {start}–{end} ({timezone})" from the row's displayed
// times. nullopt when the note's time is shown as stored: no agenda, no row
// owning the note, or an offset of 0. Throws like effective_event.
std::optional<std::string> displayed_note_time(const json& agenda, std::string_view note_file);

}  // namespace marquill
