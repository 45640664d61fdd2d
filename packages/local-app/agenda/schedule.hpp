#pragma once
// Changing a conference's schedule offset: one optimistic, race-free
// operation. The caller states the offset (and optionally the revision) it
// believes current; a stale belief fails with ScheduleConflict and writes
// nothing.
#include <string>

#include "platform/json.hpp"

namespace marquill {

// Sets the conference's schedule_offset_minutes to `offset_minutes` and
// returns conference_payload(slug). Both offsets must pass schedule_integer;
// `expected_revision` is null or a non-negative integer. Under
// SCHEDULE_LOCK: loads the agenda (NotFound "Conference not found." when
// there is none), compares the stored offset and revision with the expected
// ones (ScheduleConflict), checks that every event still projects, and only
// when the offset really changes writes agenda.json atomically with the
// revision raised by one. Raw event times and note files never change.
// Throws ValueError for bad values, a stored offset or revision out of
// range, an event time that cannot be projected, or an agenda.json that is
// not valid JSON or not an object.
json set_conference_schedule(const std::string& slug, const json& offset_minutes, const json& expected_offset,
                             const json& expected_revision);

}  // namespace marquill
