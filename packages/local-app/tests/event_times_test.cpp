/*
 * Tests the schedule-offset helpers. schedule_integer checks an offset, and effective_event
 * returns a copy of an agenda row with start and end moved by the stored offset. parse_iso and now
 * read times. event_for_note and displayed_note_time map a note file name to its row and to a
 * shown time range. The offset changes only the displayed copies: rows stay as stored, and note
 * lookup matches the unshifted start.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "agenda/event_times.hpp"
#include "platform/errors.hpp"

using namespace marquill;

namespace {

// J parses literal JSON text for test inputs and fixtures.
json J(const char* text) { return parse_json(text); }

// effective_event throws this message for any bad stored offset, naming the stored key;
// schedule_integer instead names whatever label it is given.
const char* kOffsetError = "schedule_offset_minutes must be an integer between -1440 and 1440.";

// Builds a shared agenda with three rows: one with an empty id, the keynote at 09:40+01:00, and a
// second row reusing the keynote id with a Z start and an empty end. Passing a discarded JSON
// value leaves the offset key out entirely, so a missing offset differs from a zero one.
json agenda_with_offset(const json& offset) {
  json agenda = J(R"({"conference": {"name": "Harbour", "date": "2026-05-12", "timezone": "Europe/Lisbon"},
      "events": [
        {"id": "", "title": "No id", "start": "2026-05-12T09:40:00+01:00", "end": "2026-05-12T10:00:00+01:00"},
        {"id": "opening-keynote", "title": "Opening", "start": "2026-05-12T09:40:00+01:00",
         "end": "2026-05-12T10:10:00+01:00", "room": "Main"},
        {"id": "opening-keynote", "title": "Duplicate", "start": "2026-05-12T09:40:00Z", "end": ""}
      ]})");
  if (!offset.is_discarded()) agenda["schedule_offset_minutes"] = offset;
  return agenda;
}

}  // namespace

// Accepted values are JSON integers from -1440 to 1440 inclusive. Floats are refused even when
// whole, such as 15.0 and 1e1, and so are strings, booleans, null and an unsigned value too large
// for a signed integer. Each refusal throws ValueError with the given label.
TEST(ScheduleInteger, AcceptsOnlyIntegersInRange) {
  for (const char* ok : {"0", "15", "-1440", "1440"}) EXPECT_EQ(schedule_integer(J(ok), "x"), std::stoi(ok));
  for (const char* bad : {"1441", "-1441", "12.5", "15.0", "1e1", "\"15\"", "true", "null", "18446744073709551615"}) {
    try {
      schedule_integer(J(bad), "offset_minutes");
      ADD_FAILURE() << bad;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), "offset_minutes must be an integer between -1440 and 1440.");
    }
  }
}

// Each case moves the wall-clock time and keeps its zone: 09:30+01:00 plus 15 gives 09:45+01:00,
// and Z prints as +00:00. Fractions print to microseconds, and a time with no offset or a space
// separator stays offset-less. Adding 1440 to 28 Feb 2026 gives 1 March, since 2026 is no leap
// year. With offset 0 the texts come back verbatim, even unreadable ones.
TEST(EffectiveEvent, ShiftsDisplayedTimesOnly) {
  struct Case {
    int offset;
    const char* start;
    const char* end;
    const char* want_start;
    const char* want_end;
  };
  const Case cases[] = {
      {15, "2026-05-12T09:40:00+01:00", "2026-05-12T10:10:00+01:00", "2026-05-12T09:55:00+01:00",
       "2026-05-12T10:25:00+01:00"},
      {15, "2026-05-19T09:30+01:00", "2026-05-19T09:30:00Z", "2026-05-19T09:45:00+01:00", "2026-05-19T09:45:00+00:00"},
      {15, "2026-05-19T09:30:00.25", "", "2026-05-19T09:45:00.250000", ""},
      {-1440, "2026-05-12T00:10:00-03:00", "2026-05-12 01:00", "2026-05-11T00:10:00-03:00", "2026-05-11T01:00:00"},
      {1440, "2026-02-28T23:00:00+00:00", "2026-02-28T23:30:00+00:00", "2026-03-01T23:00:00+00:00",
       "2026-03-01T23:30:00+00:00"},
      {0, "9:30", "whenever", "9:30", "whenever"},  // nothing is parsed with offset 0
  };
  for (const auto& c : cases) {
    const json data = {{"schedule_offset_minutes", c.offset}};
    const json event = {{"id", "x"}, {"start", c.start}, {"end", c.end}, {"room", "Main"}};
    const json shown = effective_event(data, event);
    EXPECT_EQ(shown["start"], c.want_start) << c.start;
    EXPECT_EQ(shown["end"], c.want_end) << c.end;
    EXPECT_EQ(shown["room"], "Main");
    // effective_event returns a new object, so the input row keeps its stored start.
    EXPECT_EQ(event["start"], c.start);  // the row itself is untouched
  }
  // With no schedule_offset_minutes key the row comes back unchanged, so the bare "9:30" is never
  // parsed.
  EXPECT_EQ(effective_event(json::object(), J(R"({"start": "9:30"})"))["start"], "9:30");
}

// A malformed stored offset and a time that cannot be shifted both throw ValueError. "9:30" is not
// ISO, so it cannot be moved by 5 minutes. 9999-12-31T23:58 plus 5 minutes runs past the last year
// that can be formatted.
TEST(EffectiveEvent, FailsOnInvalidStoredOffsetOrUnreadableShiftedTime) {
  const json event = J(R"({"start": "2026-05-12T09:40:00+01:00", "end": "2026-05-12T10:10:00+01:00"})");
  for (const char* bad : {"1441", "12.5", "\"15\"", "true", "null"}) {
    try {
      effective_event(json{{"schedule_offset_minutes", J(bad)}}, event);
      ADD_FAILURE() << bad;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), kOffsetError) << bad;
    }
  }
  EXPECT_THROW(effective_event(json{{"schedule_offset_minutes", 5}}, J(R"({"start": "9:30"})")), ValueError);
  EXPECT_THROW(effective_event(json{{"schedule_offset_minutes", 5}}, J(R"({"start": "9999-12-31T23:58"})")),
               ValueError);
}

// parse_iso reads a time without offset as UTC, so a bare 09:00 equals 10:00+01:00 in UTC. Empty
// text, a number, null and free text all give an empty result.
TEST(ParseIso, OffsetLessIsUtcAndNonTextIsNull) {
  const auto bare = parse_iso(json("2026-05-19T09:00"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->offset, std::chrono::seconds{0});
  EXPECT_EQ(bare->utc(), parse_iso(json("2026-05-19T10:00+01:00"))->utc());
  EXPECT_TRUE(parse_iso(json("2026-05-19T09:00Z")));
  for (const json& bad : {json(""), json(20260519), json(nullptr), json("tomorrow")}) EXPECT_FALSE(parse_iso(bad));
}

// MARQUILL_NOW pins the clock when it parses as ISO, and an offset-less value is read as UTC. An
// unreadable value falls back to the system clock, checked here to within a minute. The variable
// is removed at the end so later tests in the process read the real clock.
TEST(Now, EnvironmentOverridesTheClockWhenReadable) {
  setenv("MARQUILL_NOW", "2026-05-19T09:00", 1);
  EXPECT_EQ(format_iso_time(now()), "2026-05-19T09:00:00+00:00");
  setenv("MARQUILL_NOW", "2026-05-19T09:00-04:00", 1);
  EXPECT_EQ(now().utc(), parse_iso(json("2026-05-19T13:00Z"))->utc());
  setenv("MARQUILL_NOW", "soon", 1);
  const auto clock = std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(now().utc() - clock), std::chrono::minutes{1});
  unsetenv("MARQUILL_NOW");
}

// The note name's HHMM prefix is matched against each row's raw start and the rest against its id.
// The first matching row wins, so "Opening" is returned before "Duplicate". The 30-minute offset
// is ignored, which is why 1010 finds nothing.
TEST(EventForNote, FirstNotableRowByRawStart) {
  const json agenda = agenda_with_offset(json(30));
  const auto row = event_for_note(agenda, "0940-opening-keynote.md");
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["title"], "Opening");
  EXPECT_FALSE(event_for_note(agenda, "0940-.md"));  // the row without id is not notable
  EXPECT_FALSE(event_for_note(agenda, "1010-opening-keynote.md"));
  // An agenda that is not an object yields no row rather than failing.
  EXPECT_FALSE(event_for_note(json::array(), "0940-opening-keynote.md"));
}

// With offset 15, the 09:40–10:10 keynote shows as 09:55–10:25 followed by the conference
// timezone. With -60 it shows 08:40–09:10, and an absent timezone leaves empty parentheses. A zero
// or missing offset, an unknown note or an empty agenda give no text. An out-of-range offset such
// as 2000 throws.
TEST(DisplayedNoteTime, ShownWithTheOffsetOnly) {
  EXPECT_EQ(displayed_note_time(agenda_with_offset(json(15)), "0940-opening-keynote.md"),
            "2026-05-12 09:55\u201310:25 (Europe/Lisbon)");
  json no_zone = agenda_with_offset(json(-60));
  no_zone["conference"].erase("timezone");
  EXPECT_EQ(displayed_note_time(no_zone, "0940-opening-keynote.md"), "2026-05-12 08:40\u201309:10 ()");
  EXPECT_FALSE(displayed_note_time(agenda_with_offset(json(0)), "0940-opening-keynote.md"));
  EXPECT_FALSE(displayed_note_time(agenda_with_offset(json::value_t::discarded), "0940-opening-keynote.md"));
  EXPECT_FALSE(displayed_note_time(agenda_with_offset(json(15)), "1200-unknown.md"));
  EXPECT_FALSE(displayed_note_time(json(), "0940-opening-keynote.md"));
  EXPECT_THROW(displayed_note_time(agenda_with_offset(json(2000)), "0940-opening-keynote.md"), ValueError);
}
