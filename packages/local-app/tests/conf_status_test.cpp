// The status line of a conference at chosen moments, and the duration words.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "agenda/conf_status.hpp"
#include "platform/errors.hpp"
#include "platform/iso_time.hpp"

using namespace marquill;
using namespace std::chrono_literals;

namespace {

// An empty type leaves the key out, which the status then counts as an ordinary session.
json event(const std::string& title, const std::string& type, const std::string& start, const std::string& end) {
  json e{{"id", title}, {"title", title}, {"start", start}, {"end", end}};
  if (!type.empty()) e["type"] = type;
  return e;
}

// Builds a clock time on the single test day, at +01:00.
std::string at(const std::string& hhmm) { return "2026-05-19T" + hhmm + ":00+01:00"; }

// One day in local time (+01:00). Rows are out of order on purpose: the
// status sorts by displayed start.
json day() {
  return json{{"events",
               json::array({
                   event("Talk A", "talk", at("10:25"), at("11:00")),
                   event("Opening Keynote", "keynote", at("09:00"), at("10:10")),
                   event("Coffee", "break", at("10:10"), at("10:25")),
                   event("Hallway", "networking", at("10:10"), at("10:40")),
                   event("Lunch", "lunch", at("12:00"), at("13:00")),
                   event("Talk B", "", at("12:30"), at("13:00")),
                   event("Closing", "talk", at("16:00"), at("17:00")),
                   json{{"id", "tbd"}, {"title", "Unscheduled"}, {"start", ""}, {"end", ""}},
               })}};
}

// A parse failure is reported, and a default IsoTime is returned so the remaining cases still run.
IsoTime moment(const std::string& text) {
  auto t = parse_iso_time(text);
  EXPECT_TRUE(t) << text;
  return t.value_or(IsoTime{});
}

}  // namespace

// Spans are floored to whole minutes of their absolute value. For example, 130 min gives "2h 10m",
// 26 h omits "0m", and minus 90.5 min gives "1h 30m".
TEST(Human, WordsWholeMinutesOfTheAbsoluteValue) {
  struct Case {
    std::chrono::microseconds span;
    std::string text;
  } cases[] = {
      {0s, "0m"},          {59s, "0m"},       {59min + 59s + 999999us, "59m"},
      {60min, "1h"},       {130min, "2h 10m"}, {26h, "26h"},
      {-(90min + 30s), "1h 30m"},
  };
  for (const auto& c : cases) EXPECT_EQ(human(c.span), c.text) << c.span.count();
}

// Expectations are written in local +01:00 time.
TEST(ConfStatus, AcrossTheDay) {
  const json data = day();
  struct Case {
    std::string now, status;
  } cases[] = {
      {at("07:00"), "Pre-conference \u2014 starts in 2h (09:00, Opening Keynote)."},
      {"2026-05-19T07:59:30Z", "Pre-conference \u2014 starts in 0m (09:00, Opening Keynote)."},
      {at("09:30"), "LIVE: 'Opening Keynote' (until 10:10). Next: 'Coffee' in 40m."},
      // At its end the keynote is over; two side events at once both count,
      // equal starts in agenda order.
      {at("10:10"), "LIVE: 'Coffee' (until 10:25); 'Hallway' (until 10:40). Next: 'Talk A' in 15m."},
      // A talk pushes the networking slot out of the line.
      {at("10:30"), "LIVE: 'Talk A' (until 11:00). Next: 'Lunch' at 12:00."},
      {at("11:00"), "Between sessions \u2014 Next: 'Lunch' at 12:00."},
      {"2026-05-19T11:00:01+01:00", "Between sessions \u2014 Next: 'Lunch' in 59m."},
      // Lunch is not a side event; the talk without a type counts as other.
      {at("12:40"), "LIVE: 'Talk B' (until 13:00); 'Lunch' (until 13:00). Next: 'Closing' at 16:00."},
      {at("16:30"), "LIVE: 'Closing' (until 17:00). No more sessions today."},
      {at("17:00"), "Post-conference \u2014 ended 0m ago."},
      {"2026-05-20T19:10:00+01:00", "Post-conference \u2014 ended 26h 10m ago."},
  };
  for (const auto& c : cases) EXPECT_EQ(conf_status(data, moment(c.now)), c.status) << c.now;
}

// An offset of 15 shifts displayed times. The keynote starts at 09:15, 5 min after 09:10, and at
// 10:20 it is still live until 10:25. An offset given as a string is rejected with ValueError.
TEST(ConfStatus, UsesDisplayedTimes) {
  json data = day();
  data["schedule_offset_minutes"] = 15;
  EXPECT_EQ(conf_status(data, moment(at("09:10"))),
            "Pre-conference \u2014 starts in 5m (09:15, Opening Keynote).");
  EXPECT_EQ(conf_status(data, moment(at("10:20"))), "LIVE: 'Opening Keynote' (until 10:25). Next: 'Coffee' in 5m.");

  data["schedule_offset_minutes"] = "15";
  EXPECT_THROW(conf_status(data, moment(at("10:20"))), ValueError);
}

// No events key, an empty list, or rows lacking a start or an end all give the same line. The
// unscheduled row in day() is skipped the same way.
TEST(ConfStatus, NoScheduledEvents) {
  const json agendas[] = {
      json::object(),
      json{{"events", json::array()}},
      json{{"events", json::array({json{{"title", "Open"}, {"start", at("09:00")}, {"end", ""}},
                                   json{{"title", "Late"}, {"end", at("10:00")}}})}},
  };
  for (const json& data : agendas) EXPECT_EQ(conf_status(data, moment(at("09:00"))), "No scheduled events.");
}
