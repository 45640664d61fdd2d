// POST /api/conference/schedule as the browser uses it: a second tab with a
// stale view gets the conflict, bad values get their exact 400 texts, and the
// displayed times move while the note names stay.
#include <gtest/gtest.h>

#include <string>

#include "platform/json.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

const std::string kSlug = "2026-05-19-build-day";
// The error texts are compared by exact equality.
const std::string kConflict = "Conference schedule changed. Reload before rescheduling.";
const std::string kOffsetRange = "offset_minutes must be an integer between -1440 and 1440.";
const std::string kRevision = "expected_revision must be a non-negative integer.";

// One event, 09:40–10:10 at +01:00, and no schedule fields, so the first request must expect
// offset 0 and succeeds as revision 1.
json agenda() {
  return {
      {"schema_version", "marquill.agenda.v1"},
      {"conference", {{"name", "Build Day"}, {"date", "2026-05-19"}, {"timezone", "Europe/Lisbon"}}},
      {"events", json::array({{{"id", "opening-keynote"},
                               {"title", "Opening Keynote"},
                               {"start", "2026-05-19T09:40:00+01:00"},
                               {"end", "2026-05-19T10:10:00+01:00"}}})},
  };
}

class ScheduleRoute : public ::testing::Test {
 protected:
  TempDir vault;
  fs::path conf = vault.path / kSlug;
  void SetUp() override {
    write_text(conf / "agenda.json", dump_pretty(agenda()));
    write_text(conf / "notes" / "0940-opening-keynote.md", "# Opening Keynote\n");
  }
  ServerProcess server{vault.path};

  // query is appended to the path so a test can pass the slug there instead of in the body.
  HttpResponse schedule(const json& body, const std::string& query = "") const {
    return server.post("/api/conference/schedule" + query, body.dump());
  }
};

// Empty when the answer has no error key.
std::string error_of(const HttpResponse& r) { return parse_json(r.body).value("error", ""); }

}  // namespace

// Steps in order: 0 to 15 is revision 1; a second tab still expecting 0 gets 409; asking for the
// stored 15 again is a no-op that keeps revision 1; a stale expected_revision 0 gets 409 even
// though the offset matches; revision 1 moves to 20 as revision 2; a null revision counts as
// absent; both ends of ±1440 are accepted; each real change adds one to the revision.
TEST_F(ScheduleRoute, OffsetAndRevisionCounting) {
  struct Step {
    json body;
    int status;
    // Checked against agenda.json after every step, 409 steps included.
    int offset, revision;  // stored afterwards
  } steps[] = {
      {{{"slug", kSlug}, {"offset_minutes", 15}, {"expected_offset", 0}}, 200, 15, 1},
      {{{"slug", kSlug}, {"offset_minutes", 15}, {"expected_offset", 0}}, 409, 15, 1},  // the second tab
      {{{"slug", kSlug}, {"offset_minutes", 15}, {"expected_offset", 15}}, 200, 15, 1},  // same value: no-op
      {{{"slug", kSlug}, {"offset_minutes", 20}, {"expected_offset", 15}, {"expected_revision", 0}}, 409, 15, 1},
      {{{"slug", kSlug}, {"offset_minutes", 20}, {"expected_offset", 15}, {"expected_revision", 1}}, 200, 20, 2},
      {{{"slug", kSlug}, {"offset_minutes", -1440}, {"expected_offset", 20}, {"expected_revision", nullptr}}, 200,
       -1440, 3},
      {{{"slug", kSlug}, {"offset_minutes", 1440}, {"expected_offset", -1440}}, 200, 1440, 4},
      {{{"slug", kSlug}, {"offset_minutes", 0}, {"expected_offset", 1440}, {"expected_revision", 4}}, 200, 0, 5},
  };
  for (const auto& s : steps) {
    auto r = schedule(s.body);
    ASSERT_EQ(r.status, s.status) << s.body.dump() << " " << r.body;
    json payload = parse_json(r.body);
    if (s.status == 409) {
      EXPECT_EQ(payload, (json{{"error", kConflict}}));
    } else {
      EXPECT_EQ(payload["schedule_offset_minutes"], s.offset);
      EXPECT_EQ(payload["schedule_revision"], s.revision);
    }
    json stored = parse_json(read_text(conf / "agenda.json"));
    EXPECT_EQ(stored["schedule_offset_minutes"], s.offset) << s.body.dump();
    EXPECT_EQ(stored["schedule_revision"], s.revision) << s.body.dump();
    // The event times in the file never change; the offset is applied only to what is answered.
    EXPECT_EQ(stored["events"], agenda()["events"]);  // raw times never move
  }
}

TEST_F(ScheduleRoute, DisplayedTimesMoveWhileTheNoteKeepsItsName) {
  // Slug passed in the query rather than the body.
  auto r = schedule({{"offset_minutes", 15}, {"expected_offset", 0}}, "?slug=" + kSlug);
  ASSERT_EQ(r.status, 200) << r.body;
  const json event = parse_json(r.body)["events"][0];
  // 09:40 plus 15 minutes gives 09:55, and 10:10 gives 10:25, while the note keeps its 0940 name.
  EXPECT_EQ(event["start"], "2026-05-19T09:55:00+01:00");
  EXPECT_EQ(event["end"], "2026-05-19T10:25:00+01:00");
  EXPECT_EQ(event["note"], "0940-opening-keynote.md");
  EXPECT_TRUE(fs::exists(conf / "notes" / "0940-opening-keynote.md"));
  EXPECT_EQ(parse_json(server.get("/api/conference?slug=" + kSlug).body)["events"][0]["start"],
            "2026-05-19T09:55:00+01:00");
}

TEST_F(ScheduleRoute, RefusedRequests) {
  struct Case {
    std::string body, query;
    int status;
    std::string error;
  } cases[] = {
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": 1441, "expected_offset": 0})", "", 400, kOffsetRange},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": 12.5, "expected_offset": 0})", "", 400, kOffsetRange},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": "15", "expected_offset": 0})", "", 400, kOffsetRange},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": true, "expected_offset": 0})", "", 400, kOffsetRange},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": 1e1, "expected_offset": 0})", "", 400, kOffsetRange},
      {R"({"slug": ")" + kSlug + R"(", "expected_offset": 0})", "", 400, kOffsetRange},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": 5, "expected_offset": -1441})", "", 400,
       "expected_offset must be an integer between -1440 and 1440."},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": 5, "expected_offset": 0, "expected_revision": -1})", "", 400,
       kRevision},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": 5, "expected_offset": 0, "expected_revision": true})", "",
       400, kRevision},
      {R"({"slug": ")" + kSlug + R"(", "offset_minutes": 5, "expected_offset": 0, "expected_revision": 1.0})", "",
       400, kRevision},
      {R"({"slug": "2026-05-20-nowhere", "offset_minutes": 5, "expected_offset": 0})", "?slug=" + kSlug, 404,
       "Conference not found."},
      {R"({"offset_minutes": 5, "expected_offset": 0})", "", 404, "Conference not found."},
      {R"({"slug": "../etc", "offset_minutes": 5, "expected_offset": 0})", "", 404, "Conference not found."},
      {"not json", "", 400, "Request body must be valid JSON."},
      {"[1, 2]", "", 400, "Request body must be a JSON object."},
  };
  // None of the refused requests may change the stored agenda.
  const std::string before = read_text(conf / "agenda.json");
  for (const auto& c : cases) {
    auto r = server.post("/api/conference/schedule" + c.query, c.body);
    EXPECT_EQ(r.status, c.status) << c.body;
    EXPECT_EQ(r.header("content-type"), "application/json") << c.body;
    EXPECT_EQ(error_of(r), c.error) << c.body;
  }
  EXPECT_EQ(read_text(conf / "agenda.json"), before);

  // Without the marker header the route answers 403 with its own message, not the generic refusal.
  auto foreign = server.request("POST", "/api/conference/schedule",
                                R"({"slug": ")" + kSlug + R"(", "offset_minutes": 5, "expected_offset": 0})",
                                {{"X-Marquill-Request", "<omit>"}});
  EXPECT_EQ(foreign.status, 403);
  EXPECT_EQ(error_of(foreign), "Schedule requests must originate in marquill.");
  EXPECT_EQ(read_text(conf / "agenda.json"), before);
}

// A second conference with a broken agenda; each request for it answers 400 rather than closing
// the connection.
TEST_F(ScheduleRoute, BrokenStoredAgendaFailsOnlyItsRequests) {
  const std::string slug = "2026-06-01-broken";
  json bad_offset = agenda();
  bad_offset["schedule_offset_minutes"] = "abc";
  write_text(vault.path / slug / "agenda.json", dump_pretty(bad_offset));
  auto r = schedule({{"slug", slug}, {"offset_minutes", 5}, {"expected_offset", 0}});
  EXPECT_EQ(r.status, 400);
  // A stored non-integer offset is reported under the stored field's name.
  EXPECT_EQ(error_of(r), "schedule_offset_minutes must be an integer between -1440 and 1440.");

  json bad_time = agenda();
  bad_time["events"][0]["start"] = "half past nine";
  write_text(vault.path / slug / "agenda.json", dump_pretty(bad_time));
  r = schedule({{"slug", slug}, {"offset_minutes", 5}, {"expected_offset", 0}});
  EXPECT_EQ(r.status, 400);
  EXPECT_FALSE(error_of(r).empty());
  // The refused request leaves the bad file exactly as it was.
  EXPECT_EQ(read_text(vault.path / slug / "agenda.json"), dump_pretty(bad_time));

  write_text(vault.path / slug / "agenda.json", "{not json");
  r = schedule({{"slug", slug}, {"offset_minutes", 5}, {"expected_offset", 0}});
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(error_of(r), "The conference's agenda.json is not valid JSON.");

  // The healthy conference is unaffected.
  EXPECT_EQ(schedule({{"slug", kSlug}, {"offset_minutes", 5}, {"expected_offset", 0}}).status, 200);
}
