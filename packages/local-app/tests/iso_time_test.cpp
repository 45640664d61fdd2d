/*
 * Checks the ISO 8601 parser against strings it should accept and strings it should refuse, and
 * uses the formatter to show how each accepted one was read. Accepted forms include a space
 * separator, missing seconds, Z, comma fractions, and offsets with or without a colon. The second
 * test checks two things: a time with no offset compares as UTC, and a wall-clock shift keeps the
 * original offset rather than converting.
 */
#include <gtest/gtest.h>

#include "platform/iso_time.hpp"

using namespace marquill;
using namespace std::chrono;

TEST(IsoTime, ParsesTheExtendedFormAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    bool ok;
    const char* formatted;  // format_iso_time of the parse, when ok
  };
  // Fractions are truncated, not rounded, so ,1234567 formats as .123456, and a zero fraction is
  // dropped entirely. Refusals cover hour 24, minute or second 60, offset 24:00, any leading or
  // trailing space, a date-only string carrying an offset, and year zero.
  const Case cases[] = {
      {"2026-05-19T09:30:00+01:00", true, "2026-05-19T09:30:00+01:00"},
      {"2026-05-19T09:30+01:00", true, "2026-05-19T09:30:00+01:00"},
      {"2026-05-19 09:30", true, "2026-05-19T09:30:00"},
      {"2026-05-19T09:30:00Z", true, "2026-05-19T09:30:00+00:00"},
      {"2026-05-19T09:30:00.5-03:30", true, "2026-05-19T09:30:00.500000-03:30"},
      {"2026-05-19T09:30:00,1234567+0100", true, "2026-05-19T09:30:00.123456+01:00"},
      {"2026-05-19T09:30:00.000", true, "2026-05-19T09:30:00"},
      {"2026-05-19T09:30+01", true, "2026-05-19T09:30:00+01:00"},
      {"2026-05-19T09:30+01:00:30", true, "2026-05-19T09:30:00+01:00:30"},
      {"2026-05-19", true, "2026-05-19T00:00:00"},
      {"2024-02-29T00:00", true, "2024-02-29T00:00:00"},
      {"", false, ""},
      {"19 May 2026", false, ""},
      {"9:30", false, ""},
      {"2026-05-19T9:30", false, ""},
      {"2026-05-19T09", false, ""},
      {"2026-02-30", false, ""},
      {"2026-13-01T09:30", false, ""},
      {"2026-05-19T24:00", false, ""},
      {"2026-05-19T09:60", false, ""},
      {"2026-05-19T09:30:60", false, ""},
      {"2026-05-19T09:30:00.", false, ""},
      {"2026-05-19T09:30+24:00", false, ""},
      {"2026-05-19T09:30+01:00 ", false, ""},
      {" 2026-05-19T09:30", false, ""},
      {"2026-05-19X09:30", false, ""},
      {"2026-05-19+01:00", false, ""},
      {"0000-01-01", false, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_iso_time(c.text);
    // ASSERT rather than EXPECT, so a wrong ok flag stops the loop before an empty optional is
    // dereferenced.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(format_iso_time(*parsed), c.formatted) << c.text;
    }
  }
}

TEST(IsoTime, OffsetLessCountsAsUtcAndShiftKeepsTheOffset) {
  const auto plus_one = parse_iso_time("2026-05-19T10:00:00+01:00");
  const auto zulu = parse_iso_time("2026-05-19T09:00:00Z");
  const auto bare = parse_iso_time("2026-05-19T09:00");
  ASSERT_TRUE(plus_one && zulu && bare);
  // 10:00 at +01:00 and 09:00Z name the same instant.
  EXPECT_EQ(plus_one->utc(), zulu->utc());
  EXPECT_EQ(bare->utc(), zulu->utc());
  // utc() treats the bare time as UTC, yet no offset is stored, which is why it formats with no
  // suffix.
  EXPECT_FALSE(bare->offset.has_value());

  // Minus 1440 minutes moves the wall clock back exactly one day, and +01:00 is kept.
  EXPECT_EQ(format_iso_time(shift_wall_clock(*plus_one, minutes{-1440})), "2026-05-18T10:00:00+01:00");
  // 23:50 plus 15 minutes crosses midnight into the next year, still at -05:00.
  EXPECT_EQ(format_iso_time(shift_wall_clock(*parse_iso_time("2026-12-31T23:50-05:00"), minutes{15})),
            "2027-01-01T00:05:00-05:00");
  // Stepping past the last representable year makes the expression throw out_of_range, whether
  // from the shift or from the format.
  EXPECT_THROW(format_iso_time(shift_wall_clock(*parse_iso_time("9999-12-31T23:50"), minutes{15})),
               std::out_of_range);
}
