// Changing a conference's schedule offset: what agenda.json holds after a
// change, and that changes made from the same view cannot both succeed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "agenda/schedule.hpp"
#include "platform/errors.hpp"
#include "server/process.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using marquill::testing::read_text;
using marquill::testing::TempDir;
using marquill::testing::write_text;

namespace {

// Slug of the only conference folder in the temporary vault.
const std::string kSlug = "2026-05-19-build-day";

const json kAgenda = {
    {"schema_version", "marquill.agenda.v1"},
    {"conference", {{"name", "Build Day"}, {"date", "2026-05-19"}, {"timezone", "Europe/Lisbon"}}},
    {"events",
     json::array({{{"id", "opening-keynote"},
                   {"title", "Opening Keynote \u2013 Caf\u00e9"},
                   {"start", "2026-05-19T09:40:00+01:00"},
                   {"end", "2026-05-19T10:10:00+01:00"}}})},
    {"speakers", json::object()},
};

// Writes the agenda before each test and points the library at this vault with set_vault, so
// set_conference_schedule finds the slug there.
struct Schedule : ::testing::Test {
  TempDir vault;
  fs::path agenda = vault.path / kSlug / "agenda.json";
  void SetUp() override {
    write_text(agenda, dump_pretty(kAgenda));
    set_vault(vault.path);
  }
  json stored() const { return parse_json(read_text(agenda)); }
};

}  // namespace

TEST_F(Schedule, WritesOnlyRealChangesInTheAgendaFormat) {
  // From a fresh agenda, asking for an offset of 15 writes it together with revision 1 and returns
  // both.
  json payload = set_conference_schedule(kSlug, 15, 0, nullptr);
  EXPECT_EQ(payload["schedule_offset_minutes"], 15);
  EXPECT_EQ(payload["schedule_revision"], 1);

  json expected = kAgenda;
  expected["schedule_offset_minutes"] = 15;
  expected["schedule_revision"] = 1;
  EXPECT_EQ(read_text(agenda), dump_pretty(expected) + "\n");  // raw times kept, keys appended, final newline
  EXPECT_NE(read_text(agenda).find("Caf\\u00e9"), std::string::npos);

  const std::string before = read_text(agenda);
  set_conference_schedule(kSlug, 15, 15, 1);  // no change: nothing written
  EXPECT_EQ(read_text(agenda), before);

  set_conference_schedule(kSlug, 0, 15, nullptr);  // back to zero is a change, kept explicitly
  expected["schedule_offset_minutes"] = 0;
  expected["schedule_revision"] = 2;
  // The revision counts only real writes: the no-change call above left it at 1, and this change
  // makes it 2.
  EXPECT_EQ(stored(), expected);  // existing keys keep their place
}

TEST_F(Schedule, NothingIsWrittenWhenAProjectionFails) {
  json broken = kAgenda;
  // An event whose start is not a timestamp makes the change fail with ValueError, and the file
  // must still hold the broken agenda exactly.
  broken["events"].push_back({{"id", "x"}, {"title", "X"}, {"start", "soon"}, {"end", ""}});
  write_text(agenda, dump_pretty(broken));
  EXPECT_THROW(set_conference_schedule(kSlug, 15, 0, nullptr), ValueError);
  EXPECT_EQ(read_text(agenda), dump_pretty(broken));
}

TEST_F(Schedule, ChangesFromTheSameViewCannotBothSucceed) {
  // Eight threads pass the same view, 0 and 0, each asking for a different offset; exactly one
  // write may succeed, the other seven get ScheduleConflict, and the revision ends at 1.
  constexpr int kThreads = 8;
  std::atomic<int> won{0}, conflicts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        set_conference_schedule(kSlug, 10 + t, 0, 0);
        ++won;
      } catch (const ScheduleConflict&) {
        ++conflicts;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(won, 1);
  EXPECT_EQ(conflicts, kThreads - 1);
  EXPECT_EQ(stored()["schedule_revision"], 1);
}
