#pragma once
// ISO 8601 date-times in the extended calendar form, as agendas and the
// MARQUILL_NOW clock override carry them:
//   YYYY-MM-DD
//   YYYY-MM-DD(T| )HH:MM[:SS[(.|,)fraction]][Z|±HH[:MM[:SS]]|±HHMM]
// A date alone is midnight without an offset.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace marquill {

using Microseconds = std::chrono::microseconds;
using SysMicros = std::chrono::sys_time<Microseconds>;

struct IsoTime {
  // The wall-clock reading, stored as if it were UTC.
  SysMicros local{};
  // The UTC offset; std::nullopt for an offset-less time.
  std::optional<std::chrono::seconds> offset;
  // False when the text was a date alone.
  bool has_time = true;

  // The instant this time names; an offset-less time counts as UTC.
  SysMicros utc() const { return offset ? local - *offset : local; }
};

// Parses the form above; std::nullopt when the text does not match it or
// names no real calendar date or clock time. Fractions beyond microseconds
// are cut off.
std::optional<IsoTime> parse_iso_time(std::string_view text);

// YYYY-MM-DDTHH:MM:SS, then "." and six digits only when the fraction is not
// zero, then the offset as +HH:MM or -HH:MM (with :SS when it has seconds)
// when the time has one. Throws std::out_of_range for a year outside 1..9999.
std::string format_iso_time(const IsoTime& time);

// The same time with `delta` added to its wall clock; the offset is kept.
IsoTime shift_wall_clock(const IsoTime& time, std::chrono::minutes delta);

}  // namespace marquill
