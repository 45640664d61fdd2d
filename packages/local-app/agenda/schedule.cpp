/*
 * Implements the optimistic offset change. Arguments are validated before SCHEDULE_LOCK is taken.
 * Within the lock, the code loads the agenda, validates the stored offset and revision, and
 * compares them with the caller's view. It then projects every event on a copy carrying the new
 * offset, and writes only when the offset differs. conference_payload runs while the lock is still
 * held.
 */
#include "agenda/schedule.hpp"

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

#include "vault/listings.hpp"
#include "agenda/event_times.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "server/process.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

// A JSON integer (not a boolean, not a float) of 0 or more.
std::optional<std::uint64_t> non_negative_integer(const json& value) {
  // An unsigned value is taken as it is. A signed one is taken only when it is zero or more, then
  // converted.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

json load_for_change(const std::string& slug) {
  json data;
  try {
    // Only a JSON parse error is turned into ValueError; other exceptions from load_agenda
    // propagate unchanged.
    data = load_agenda(slug);
  } catch (const json::parse_error&) {
    throw ValueError("The conference's agenda.json is not valid JSON.");
  }
  // A falsy load is reported as NotFound before the object check, so a missing agenda never shows
  // up as a type error.
  if (!json_truthy(data)) throw NotFound("Conference not found.");
  if (!data.is_object()) throw ValueError("The conference's agenda.json is not a JSON object.");
  return data;
}

}  // namespace

json set_conference_schedule(const std::string& slug, const json& offset_minutes, const json& expected_offset,
                             const json& expected_revision) {
  const int offset = schedule_integer(offset_minutes, "offset_minutes");
  const int expected = schedule_integer(expected_offset, "expected_offset");
  std::optional<std::uint64_t> expected_rev;
  if (!expected_revision.is_null()) {
    expected_rev = non_negative_integer(expected_revision);
    if (!expected_rev) throw ValueError("expected_revision must be a non-negative integer.");
  }

  std::lock_guard<std::recursive_mutex> lock(SCHEDULE_LOCK);
  json data = load_for_change(slug);

  // The stored values are checked before they are compared: an invalid
  // stored offset fails every change with its own message instead of
  // passing for a stale view.
  auto stored_offset = data.find("schedule_offset_minutes");
  const int current =
      stored_offset == data.end() ? 0 : schedule_integer(*stored_offset, "schedule_offset_minutes");
  auto stored_revision = data.find("schedule_revision");
  std::uint64_t revision = 0;
  if (stored_revision != data.end()) {
    auto r = non_negative_integer(*stored_revision);
    // The maximum value is refused so that revision + 1 below cannot wrap to zero.
    if (!r || *r == std::numeric_limits<std::uint64_t>::max())
      throw ValueError("schedule_revision must be a non-negative integer.");
    revision = *r;
  }

  // The offset is always compared; the revision only when one was supplied. For example, a stored
  // offset of 15 with expected 0 throws ScheduleConflict before anything is written.
  if (current != expected || (expected_rev && *expected_rev != revision)) throw ScheduleConflict();

  json proposed = data;
  proposed["schedule_offset_minutes"] = offset;
  // effective_event is called only for its checks and its result is dropped. An event that cannot
  // be projected throws here, before agenda.json changes.
  if (auto events = proposed.find("events"); events != proposed.end() && events->is_array())
    for (const json& event : *events) effective_event(proposed, event);

  // Setting the same offset writes nothing and keeps the revision, but still returns the current
  // payload.
  if (offset != current) {
    proposed["schedule_revision"] = revision + 1;
    atomic_write(BASE_DIR / slug / "agenda.json", dump_pretty(proposed) + "\n");
  }
  return conference_payload(slug);
}

}  // namespace marquill
