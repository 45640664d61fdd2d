#pragma once
// The one-line status of a conference relative to now: before, during,
// between or after its sessions, on the displayed (offset) times.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/iso_time.hpp"
#include "platform/json.hpp"

namespace marquill {

// A duration as the status line words it: whole minutes of its absolute
// value, "59m" below an hour, else "2h 10m" or "1h" (no unit of days).
std::string human(std::chrono::microseconds span);

// "Pre-conference — starts in …", "LIVE: …", "Between sessions — …",
// "Post-conference — ended … ago." or "No scheduled events.". `now`
// defaults to the clock (MARQUILL_NOW when set). Fails with the value error
// of the event-time projection when the stored offset or a time is invalid.
std::string conf_status(const json& data, const std::optional<IsoTime>& now = std::nullopt);

namespace detail {

// "Next: '<title>' in <n>m." under an hour, else "Next: '<title>' at HH:MM.",
// for the first of `events` (displayed, in start order) whose parsed start
// (`starts`, same order) lies after `now`; "No more sessions today." when none.
std::string next_line(const std::vector<json>& events, const std::vector<std::optional<SysMicros>>& starts,
                      SysMicros now);

}  // namespace detail

}  // namespace marquill
