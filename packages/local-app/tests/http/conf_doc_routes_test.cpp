// The conference documents and the actions roll-up as the browser uses
// them: the status line with a pinned clock, editing with the stale check,
// and every item of a conference rolled up with the debrief filed once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/json.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

const std::string kSlug = "2026-05-19-build-day";
const std::string kDocUrl = "/api/conf-doc?slug=" + kSlug;

// Builds one agenda event with the fields these routes read.
json row(const std::string& id, const std::string& title, const std::string& type, const std::string& start,
         const std::string& end) {
  return {{"id", id}, {"title", title}, {"type", type}, {"start", start}, {"end", end}};
}

// Three timed sessions from 09:40+01:00, a logistics row with no id, and a 15-minute offset, so
// displayed times run 15 minutes after the stored ones.
json agenda() {
  return {
      {"conference", {{"name", "Build Day"}, {"date", "2026-05-19"}}},
      {"events", json::array({
                     row("opening-keynote", "Opening Keynote", "keynote", "2026-05-19T09:40:00+01:00",
                         "2026-05-19T10:10:00+01:00"),
                     row("coffee", "Coffee", "break", "2026-05-19T10:10:00+01:00", "2026-05-19T10:25:00+01:00"),
                     row("panel", "Panel", "panel", "2026-05-19T10:25:00+01:00", "2026-05-19T11:00:00+01:00"),
                     row("", "Doors open", "logistics", "2026-05-19T09:00:00+01:00", ""),
                 })},
      {"schedule_offset_minutes", 15},
  };
}

// Builds a note with front matter, a title heading, an empty Human notes section and an Actions
// section holding the given lines.
std::string note_with_actions(const std::string& title, const std::string& actions) {
  return "---\ntitle: " + title + "\n---\n\n# " + title + "\n\n## Human notes\n\n\n## Actions\n\n" + actions + "\n";
}

// The server member is built with the fixture, before SetUp writes agenda.json, so these tests
// rely on the agenda being read per request.
class ConfDocRoutes : public ::testing::Test {
 protected:
  TempDir vault;
  fs::path conf = vault.path / kSlug;
  void SetUp() override { write_text(conf / "agenda.json", dump_pretty(agenda())); }
  // 10:00 local: the keynote (displayed 09:55-10:25) is live.
  ServerProcess server{vault.path, {{"MARQUILL_NOW", "2026-05-19T09:00:00Z"}}};

  // The name goes into the query unescaped, letting cases pass encoded or empty names.
  HttpResponse put_doc(const std::string& name, const std::string& body) const {
    return server.put("/api/conf-doc?slug=" + kSlug + "&name=" + name, body);
  }
};

}  // namespace

// The keynote, shown 09:55–10:25, is live, and Coffee, shown at 10:25, starts 25 minutes later.
// Missing documents read as empty text with mtime 0. A missing slug, an encoded "../" and no slug
// all give the same JSON 404.
TEST_F(ConfDocRoutes, GetAnswersStatusAndDocuments) {
  auto r = server.get(kDocUrl);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.header("content-type"), "application/json");
  EXPECT_EQ(parse_json(r.body), (json{{"status", "LIVE: 'Opening Keynote' (until 10:25). Next: 'Coffee' in 25m."},
                                      {"brief", ""},
                                      {"debrief", ""},
                                      {"brief_mtime", 0},
                                      {"debrief_mtime", 0}}));

  write_text(conf / "DEBRIEF.md", "# Recap\n");
  json body = parse_json(server.get(kDocUrl).body);
  EXPECT_EQ(body["debrief"], "# Recap\n");
  // The reported mtime equals file_mtime for the file, so the editor can send it back unchanged.
  EXPECT_DOUBLE_EQ(body["debrief_mtime"].get<double>(), file_mtime(conf / "DEBRIEF.md"));

  for (const std::string& url :
       std::vector<std::string>{"/api/conf-doc?slug=2026-05-20-none", "/api/conf-doc?slug=..%2F" + kSlug, "/api/conf-doc"}) {
    auto miss = server.get(url);
    EXPECT_EQ(miss.status, 404) << url;
    EXPECT_EQ(miss.body, R"({"error": "not found"})") << url;
  }
}

// The sent mtime is compared with the file's. A first write passes whatever is sent, and a
// mismatch gives 409 with the current mtime and text. Stored text ends in exactly one newline:
// "Plan\n\n" becomes "Plan\n" and "Plan v2" becomes "Plan v2\n".
TEST_F(ConfDocRoutes, PutWithTheStaleCheck) {
  // A first write succeeds whatever mtime says.
  auto r = put_doc("BRIEF.md", R"({"text": "Plan\n\n", "mtime": 5})");
  ASSERT_EQ(r.status, 200) << r.body;
  json body = parse_json(r.body);
  EXPECT_EQ(body["ok"], true);
  const double loaded = parse_json(server.get(kDocUrl).body)["brief_mtime"].get<double>();
  EXPECT_DOUBLE_EQ(body["mtime"].get<double>(), loaded);
  EXPECT_EQ(read_text(conf / "BRIEF.md"), "Plan\n");

  // The editor sends back the time it loaded.
  r = put_doc("BRIEF.md", json{{"text", "Plan v2"}, {"mtime", loaded}}.dump());
  ASSERT_EQ(r.status, 200) << r.body;
  const double saved = parse_json(r.body)["mtime"].get<double>();

  // A second tab still holding the first time is refused with the current state.
  r = put_doc("BRIEF.md", json{{"text", "stale copy"}, {"mtime", saved - 0.5}}.dump());
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(parse_json(r.body), (json{{"error", "stale"}, {"mtime", saved}, {"text", "Plan v2\n"}}));
  EXPECT_EQ(read_text(conf / "BRIEF.md"), "Plan v2\n");

  // Without a time (or with null) the write always goes through.
  EXPECT_EQ(put_doc("BRIEF.md", R"({"text": "forced"})").status, 200);
  EXPECT_EQ(put_doc("DEBRIEF.md", R"({"mtime": null})").status, 200);
  EXPECT_EQ(read_text(conf / "BRIEF.md"), "forced\n");
  // A body without text writes a lone newline.
  EXPECT_EQ(read_text(conf / "DEBRIEF.md"), "\n");
}

// Only BRIEF.md and DEBRIEF.md are writable; other names, an encoded path and an empty name give
// 404. Body faults give 400 with their own messages, and mtime must be a number, so true is
// refused. An unknown slug gives 404, and a request whose X-Marquill-Request value is "<omit>"
// gives 403. None of these creates BRIEF.md.
TEST_F(ConfDocRoutes, PutRefusals) {
  struct Case {
    std::string name, body;
    int status;
    std::string answer;
  } cases[] = {
      {"INBOX.md", R"({"text": "x"})", 404, R"({"error": "not found"})"},
      {"..%2Fagenda.json", R"({"text": "x"})", 404, R"({"error": "not found"})"},
      {"", R"({"text": "x"})", 404, R"({"error": "not found"})"},
      {"BRIEF.md", "{oops", 400, R"({"error": "Request body must be valid JSON."})"},
      {"BRIEF.md", R"("text")", 400, R"({"error": "Request body must be a JSON object."})"},
      {"BRIEF.md", R"({"text": "x", "mtime": "yesterday"})", 400, R"({"error": "mtime must be a number."})"},
      {"BRIEF.md", R"({"text": "x", "mtime": true})", 400, R"({"error": "mtime must be a number."})"},
      {"BRIEF.md", R"({"text": 42})", 400, R"({"error": "text must be a string."})"},
  };
  for (const auto& c : cases) {
    auto r = put_doc(c.name, c.body);
    EXPECT_EQ(r.status, c.status) << c.name << " " << c.body;
    EXPECT_EQ(r.body, c.answer) << c.name << " " << c.body;
  }
  EXPECT_EQ(server.put("/api/conf-doc?slug=2026-05-20-none&name=BRIEF.md", R"({"text": "x"})").status, 404);
  auto foreign = server.request("PUT", "/api/conf-doc?slug=" + kSlug + "&name=BRIEF.md", R"({"text": "x"})",
                                {{"X-Marquill-Request", "<omit>"}});
  EXPECT_EQ(foreign.status, 403);
  EXPECT_FALSE(fs::exists(conf / "BRIEF.md"));
}

// With no notes, every count is zero. The inbox then holds 2 items, 1 open. The keynote note adds
// 2 counted items, 1 open; its "- [ ]" line without text and its plain line are not counted. The
// empty Panel note is left out, giving 4 total and 2 open. The debrief's "Send slides" key is
// already in the inbox, so nothing is filed.
TEST_F(ConfDocRoutes, ActionsRollUp) {
  EXPECT_EQ(parse_json(server.get("/api/actions?slug=" + kSlug).body),
            (json{{"open", 0}, {"total", 0}, {"sessions", json::array()}}));

  write_text(conf / "notes" / "0940-opening-keynote.md",
             note_with_actions("Opening Keynote", "- [ ] Mail the speaker\n- [x] Get slides\n- [ ]\nplain text"));
  write_text(conf / "notes" / "1025-panel.md", note_with_actions("Panel", ""));
  write_text(conf / "DEBRIEF.md", "## Action items\n\n- [x] **Send** slides.\n");
  write_text(conf / "INBOX.md", "# Inbox\n\n## Actions\n\n- [ ] send slides\n- [x] Book flights\n");

  auto r = server.get("/api/actions?slug=" + kSlug);
  ASSERT_EQ(r.status, 200) << r.body;
  // The inbox first, then sessions in agenda order at their raw (unshifted) times.
  EXPECT_EQ(parse_json(r.body),
            (json{{"open", 2},
                  {"total", 4},
                  {"sessions",
                   json::array({
                       {{"note", "INBOX.md"},
                        {"title", "Inbox"},
                        {"time", "\u2014"},
                        {"open", 1},
                        {"total", 2},
                        {"items", json::array({{{"text", "send slides"}, {"done", false}},
                                               {{"text", "Book flights"}, {"done", true}}})},
                        {"inbox", true}},
                       {{"note", "0940-opening-keynote.md"},
                        {"title", "Opening Keynote"},
                        {"time", "09:40"},
                        {"open", 1},
                        {"total", 2},
                        {"items", json::array({{{"text", "Mail the speaker"}, {"done", false}},
                                               {{"text", "Get slides"}, {"done", true}}})}},
                   })}}));

  // A new debrief item is filed into the inbox by the roll-up itself.
  write_text(conf / "DEBRIEF.md", "## Action items\n\n- [x] **Send** slides.\n- [x] Thank the host\n");
  // The new item is filed unchecked as the inbox's third item, though checked in the debrief,
  // raising open from 2 to 3.
  json body = parse_json(server.get("/api/actions?slug=" + kSlug).body);
  EXPECT_EQ(body["sessions"][0]["items"][2], (json{{"text", "Thank the host"}, {"done", false}}));
  EXPECT_EQ(body["open"], 3);

  // A debrief that cannot be read does not fail the roll-up.
  fs::remove(conf / "DEBRIEF.md");
  // A folder in place of DEBRIEF.md makes reading it fail.
  fs::create_directory(conf / "DEBRIEF.md");
  EXPECT_EQ(server.get("/api/actions?slug=" + kSlug).status, 200);

  // Unknown, malformed and empty slugs each give the JSON 404.
  for (std::string slug : {"2026-05-20-none", "nonsense", ""}) {
    auto miss = server.get("/api/actions?slug=" + slug);
    EXPECT_EQ(miss.status, 404) << slug;
    EXPECT_EQ(miss.body, R"({"error": "not found"})") << slug;
  }
}

// An agenda.json that is not valid JSON drops the connection on both routes for that slug, while
// other conferences are still served.
TEST_F(ConfDocRoutes, BrokenAgendaFailsOnlyItsOwnRequests) {
  const std::string broken = "2026-06-01-broken";
  write_text(vault.path / broken / "agenda.json", "{\"events\": [");
  for (const std::string& url : std::vector<std::string>{"/api/conf-doc?slug=" + broken, "/api/actions?slug=" + broken})
    EXPECT_EQ(server.get(url).status, 0) << url;  // no answer: the connection is closed
  EXPECT_EQ(server.get(kDocUrl).status, 200);
  EXPECT_EQ(server.get("/api/actions?slug=" + kSlug).status, 200);
}
