// The conference routes as the browser uses them: validating a pasted
// agenda, creating the conference, and listing it afterwards.
#include <gtest/gtest.h>

#include <string>

#include "platform/json.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

// A minimal valid agenda with two events on one date and no conference.timezone, so every
// successful validate or create of it answers exactly the kNoTimezone warning. The tests expect
// the name "Build Day" and the date 2026-05-19 to yield the slug 2026-05-19-build-day and the
// conference id build-day-2026.
const std::string kManifest = R"({
  "conference": {"name": "Build Day", "date": "2026-05-19", "tagline": "Ship it", "venue": {"name": "Dock"}},
  "events": [
    {"id": "opening", "title": "Opening", "start": "2026-05-19T09:40:00+01:00", "end": "2026-05-19T10:10:00+01:00"},
    {"id": "lunch", "type": "lunch", "title": "Lunch", "start": "2026-05-19T12:00:00+01:00",
     "end": "2026-05-19T13:00:00+01:00"}
  ]})";
// Compared by exact equality, so any change to the server's wording breaks these tests.
const char* kNoTimezone = "conference.timezone is recommended for correct live status";
// Compared as an ordered vector, so both the set of top-level keys and the order in which the json
// type iterates them must match.
const std::vector<std::string> kPreviewKeys = {"ok", "schema_version", "manifest", "errors", "warnings", "summary"};

// Returns the object's keys in iteration order, letting a test check key presence and key order in
// one comparison.
std::vector<std::string> keys_of(const json& obj) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : obj.items()) keys.push_back(key);
  return keys;
}

// Members initialise in declaration order, so vault must stay above server: the server process is
// started against vault.path, a fresh temporary vault for each test.
class ConferenceRoutes : public ::testing::Test {
 protected:
  TempDir vault;
  ServerProcess server{vault.path};
};

}  // namespace

TEST_F(ConferenceRoutes, ValidateAnswersAPreviewRecord) {
  struct Case {
    std::string body;
    int status;
    // Matched as a prefix of the first error through rfind(prefix, 0), so the server may append
    // detail after it.
    std::string first_error;  // empty: no errors expected
  };
  // In order: a raw manifest; the same manifest sent as a JSON string under "agenda"
  // (json(kManifest).dump() quotes and escapes it); a manifest object under "manifest" that lacks
  // a date; an empty body, read as an empty manifest; an agenda string that decodes to an array;
  // "agenda" present as null next to a valid manifest, which shows agenda is checked ahead of
  // manifest; and an unparseable body.
  const Case cases[] = {
      {kManifest, 200, ""},
      {R"({"agenda": )" + json(kManifest).dump() + "}", 200, ""},
      {R"({"manifest": {"conference": {"name": "X"}, "events": []}})", 422, "conference.date is required"},
      {"", 422, "conference.name is required"},
      {R"({"agenda": "[1, 2]"})", 422, "manifest must be a JSON object"},
      {R"({"agenda": null, "manifest": )" + kManifest + "}", 400, "invalid agenda JSON: agenda must be a JSON object"},
      {"{not json", 400, "invalid agenda JSON: parse error"},
  };
  for (const auto& c : cases) {
    const auto r = server.post("/api/conference/validate", c.body);
    // ASSERT rather than EXPECT, because the checks below index into a body whose shape depends on
    // the status.
    ASSERT_EQ(r.status, c.status) << c.body;
    EXPECT_EQ(r.header("content-type"), "application/json");
    const json body = parse_json(r.body);
    EXPECT_EQ(keys_of(body), kPreviewKeys) << c.body;
    EXPECT_EQ(body["schema_version"], "marquill.agenda.v1");
    EXPECT_EQ(body["ok"], c.status == 200);
    // Success path: both events count as notable, including the lunch, and the echoed manifest
    // gains a generated conference id.
    if (c.first_error.empty()) {
      EXPECT_EQ(body["errors"], json::array());
      EXPECT_EQ(body["warnings"], json::array({kNoTimezone}));
      EXPECT_EQ(body["summary"]["slug"], "2026-05-19-build-day");
      EXPECT_EQ(body["summary"]["notable_count"], 2);
      EXPECT_EQ(body["manifest"]["conference"]["id"], "build-day-2026");
    } else {
      ASSERT_FALSE(body["errors"].empty()) << c.body;
      // rfind(prefix, 0) returns 0 only when the string starts with prefix; for the parse-error
      // case, text after "parse error" can vary.
      EXPECT_EQ(body["errors"][0].get<std::string>().rfind(c.first_error, 0), 0u) << body["errors"][0];
    }
    // When nothing could be read as an object (both 400 cases and the array manifest), the record
    // keeps all six keys but carries exactly one error and empty manifest, summary and warnings.
    if (c.status == 400 || c.first_error == "manifest must be a JSON object") {
      EXPECT_EQ(body["errors"].size(), 1u);
      EXPECT_EQ(body["manifest"], json::object());
      EXPECT_EQ(body["summary"], json::object());
      EXPECT_EQ(body["warnings"], json::array());
    }
  }
  // Checked after all seven cases, including the successful ones.
  EXPECT_TRUE(fs::is_empty(vault.path));  // validation never writes
}

TEST_F(ConferenceRoutes, CreateThenListAndShow) {
  // Create answers 201 with a five-key record, unlike validate's six-key preview.
  auto r = server.post("/api/conferences", kManifest);
  ASSERT_EQ(r.status, 201) << r.body;
  json body = parse_json(r.body);
  EXPECT_EQ(keys_of(body), (std::vector<std::string>{"ok", "message", "slug", "summary", "warnings"}));
  // The message counts newly created session notes against notes that already existed and were
  // preserved.
  EXPECT_EQ(body["message"], "Imported 'Build Day' -> 2026-05-19-build-day/ (2 session notes, 0 preserved).");
  EXPECT_EQ(body["slug"], "2026-05-19-build-day");
  EXPECT_EQ(body["summary"]["notable_count"], 2);
  EXPECT_EQ(body["warnings"], json::array({kNoTimezone}));

  r = server.get("/api/conferences");
  ASSERT_EQ(r.status, 200);
  // The listing flattens venue to the venue's name; sessions counts the events and with_notes is 0
  // here.
  EXPECT_EQ(parse_json(r.body),
            parse_json(R"([{"slug": "2026-05-19-build-day", "name": "Build Day", "date": "2026-05-19",
                            "tagline": "Ship it", "venue": "Dock", "sessions": 2, "with_notes": 0}])"));

  r = server.get("/api/conference?slug=2026-05-19-build-day");
  ASSERT_EQ(r.status, 200);
  body = parse_json(r.body);
  // The note file name joins the start's local hour and minute with the event id: 09:40 and
  // "opening" give 0940-opening.md.
  EXPECT_EQ(body["events"][0]["note"], "0940-opening.md");
  EXPECT_EQ(body["events"][1]["type"], "lunch");

  // Re-importing the same manifest, this time wrapped as an agenda string, keeps the slug; both
  // notes already exist, so 0 are created and 2 preserved.
  r = server.post("/api/conferences", R"({"agenda": )" + json(kManifest).dump() + "}");
  ASSERT_EQ(r.status, 201);
  EXPECT_EQ(parse_json(r.body)["message"],
            "Imported 'Build Day' -> 2026-05-19-build-day/ (0 session notes, 2 preserved).");

  r = server.get("/api/conference?slug=2026-05-20-nothing");
  // An unknown slug answers 404 with this exact body text.
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, R"({"error": "not found"})");
}

TEST_F(ConferenceRoutes, CreateRefusals) {
  // Unparseable input answers only ok and error, not the preview record that validate returns for
  // the same body.
  auto r = server.post("/api/conferences", "{not json");
  ASSERT_EQ(r.status, 400);
  const json bad = parse_json(r.body);
  EXPECT_EQ(keys_of(bad), (std::vector<std::string>{"ok", "error"}));
  EXPECT_EQ(bad["error"].get<std::string>().rfind("invalid agenda JSON: ", 0), 0u);

  r = server.post("/api/conferences", R"({"agenda": "[1]"})");
  ASSERT_EQ(r.status, 422);
  EXPECT_EQ(parse_json(r.body)["errors"], json::array({"manifest must be a JSON object"}));

  // A well-formed conference with an empty events list is refused with the full preview record and
  // this single error.
  r = server.post("/api/conferences", R"({"conference": {"name": "X", "date": "2026-05-19"}, "events": []})");
  ASSERT_EQ(r.status, 422);
  const json invalid = parse_json(r.body);
  EXPECT_EQ(keys_of(invalid), kPreviewKeys);
  EXPECT_EQ(invalid["errors"], json::array({"events must contain at least one item"}));

  // A marker header sent with an empty value is refused; after all four refusals the vault must
  // still hold nothing.
  r = server.request("POST", "/api/conferences", kManifest, {{"X-Marquill-Request", ""}});
  EXPECT_EQ(r.status, 403);
  EXPECT_TRUE(fs::is_empty(vault.path));
}

TEST_F(ConferenceRoutes, MalformedAgendaFailsOnlyTheRequestsThatReadIt) {
  // A conference whose agenda.json cannot be parsed.
  write_text(vault.path / "2026-05-19-broken" / "agenda.json", "{broken");
  // Status 0 means the connection was closed with no HTTP answer; /api/vault still answering 200
  // shows the server process survived.
  EXPECT_EQ(server.get("/api/conferences").status, 0);  // closed without an answer
  EXPECT_EQ(server.get("/api/conference?slug=2026-05-19-broken").status, 0);
  EXPECT_EQ(server.get("/api/vault").status, 200);
}

TEST_F(ConferenceRoutes, NoteTimeFollowsTheScheduleOffset) {
  const fs::path conf = vault.path / "2026-05-12-harbour";
  // The time value as written in the note's frontmatter; reads must never rewrite it on disk.
  const std::string stored = "2026-05-12 09:40\u201310:10 (Europe/Lisbon)";
  write_text(conf / "notes" / "0940-talk.md", "---\ntitle: Talk\ntime: " + stored + "\ntype: talk\n---\n\n# Talk\n");
  write_text(conf / "notes" / "1100-other.md", "---\ntitle: Other\n---\n\n# Other\n");
  // The offset text is spliced into the JSON unquoted, so passing "\"15\"" stores a JSON string
  // rather than a number.
  const auto write_agenda = [&](const std::string& offset) {
    write_text(conf / "agenda.json",
               R"({"conference": {"name": "Harbour", "date": "2026-05-12", "timezone": "Europe/Lisbon"},
                   "schedule_offset_minutes": )" + offset + R"(, "events": [
                   {"id": "talk", "title": "Talk", "start": "2026-05-12T09:40:00+01:00", "end": "2026-05-12T10:10:00+01:00"},
                   {"id": "other", "title": "Other", "start": "2026-05-12T11:00:00+01:00", "end": "2026-05-12T11:30:00+01:00"}]})");
  };
  // Yields an empty json on a non-200 answer instead of parsing an error body.
  const auto frontmatter = [&](const std::string& file) {
    const auto r = server.get("/api/note?slug=2026-05-12-harbour&file=" + file);
    EXPECT_EQ(r.status, 200);
    return r.status == 200 ? parse_json(r.body)["frontmatter"] : json();
  };

  // Offset 15: the stored 09:40–10:10 reads back as 09:55–10:25, and the note with no time gets
  // one from its agenda event, 11:00–11:30 shifted to 11:15–11:45, with the conference timezone.
  write_agenda("15");
  EXPECT_EQ(dump_compact(frontmatter("0940-talk.md")),
            dump_compact(json{{"title", "Talk"}, {"time", "2026-05-12 09:55\u201310:25 (Europe/Lisbon)"}, {"type", "talk"}}));
  EXPECT_EQ(dump_compact(frontmatter("1100-other.md")),
            dump_compact(json{{"title", "Other"}, {"time", "2026-05-12 11:15\u201311:45 (Europe/Lisbon)"}}));
  // The shift applies only to what is answered; the file still holds the stored value.
  EXPECT_NE(read_text(conf / "notes" / "0940-talk.md").find(stored), std::string::npos);

  // At offset 0 the stored time comes back unchanged and no time is added to the note that lacks
  // one.
  write_agenda("0");
  EXPECT_EQ(frontmatter("0940-talk.md")["time"], stored);
  EXPECT_FALSE(frontmatter("1100-other.md").contains("time"));

  // A string offset makes the note read fail with a closed connection.
  write_agenda("\"15\"");
  EXPECT_EQ(server.get("/api/note?slug=2026-05-12-harbour&file=0940-talk.md").status, 0);
}
