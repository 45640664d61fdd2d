// The note routes as the browser uses them: reading a note, saving its
// editable sections, and listing its attachments.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/json.hpp"
#include "support/server_process.hpp"
#include "vault/note_format.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

const std::string kSlug = "2026-05-12-harbour-summit";
// The note used by most tests, stored under notes/ in the conference folder.
const std::string kNoteUrl = "/api/note?slug=" + kSlug + "&file=0940-talk.md";

// A note in written form: three frontmatter keys, then all nine sections in order, some empty;
// Summary, Actions and Links hold content that browser saves must leave in place.
const std::string kNote =
    "---\ntitle: Talk\ntime: 2026-05-12 09:40\xe2\x80\x93" "10:20 (Europe/London)\ntranscript: upload\n---\n\n# Talk\n"
    "\n## Human notes\n\nold notes\n"
    "\n## Summary\n\nagent summary\n"
    "\n## Research\n\n"
    "\n## AI notes\n\n"
    "\n## Transcript\n\n"
    "\n## Actions\n\n- [ ] follow up\n"
    "\n## Links\n\n- https://example.com/deck\n"
    "\n## Scratchpad\n\n"
    "\n## Private\n\n";

class NoteRoutes : public ::testing::Test {
 protected:
  TempDir vault;
  fs::path note = vault.path / kSlug / "notes" / "0940-talk.md";
  // SetUp runs after the members are constructed, so the server process is already running when
  // the note is written.
  void SetUp() override { write_text(note, kNote); }
  ServerProcess server{vault.path};
};

// Every JSON answer must carry no-store and a content-length equal to the body's byte count.
void expect_json_answer(const HttpResponse& r, int status) {
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.header("content-type"), "application/json");
  EXPECT_EQ(r.header("cache-control"), "no-store");
  EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
}

}  // namespace

TEST_F(NoteRoutes, GetAnswersTheParsedNote) {
  auto r = server.get(kNoteUrl);
  expect_json_answer(r, 200);
  json body = parse_json(r.body);
  EXPECT_EQ(body["frontmatter"], (json{{"title", "Talk"},
                                       {"time", "2026-05-12 09:40\xe2\x80\x93" "10:20 (Europe/London)"},
                                       {"transcript", "upload"}}));
  EXPECT_NE(r.body.find("09:40\\u201310:20"), std::string::npos);  // non-ASCII escaped
  EXPECT_EQ(body["title"], "Talk");
  std::vector<std::string> names;
  // Section names must come back in CANON_SECTIONS order, not in file order.
  for (const auto& [name, value] : body["sections"].items()) names.push_back(name);
  EXPECT_EQ(names, std::vector<std::string>(CANON_SECTIONS.begin(), CANON_SECTIONS.end()));
  EXPECT_EQ(body["sections"]["Summary"], "agent summary");
  EXPECT_EQ(body["sections"]["Research"], "");
  // mtime is answered as a float equal to the file's modification time.
  ASSERT_TRUE(body["mtime"].is_number_float());
  EXPECT_DOUBLE_EQ(body["mtime"].get<double>(), file_mtime(note));

  // A note missing sections still answers all nine.
  write_text(vault.path / kSlug / "notes" / "1000-bare.md", "no structure at all");
  // A file with no frontmatter or headings still answers all nine sections, each empty.
  body = parse_json(server.get("/api/note?slug=" + kSlug + "&file=1000-bare.md").body);
  EXPECT_EQ(body["sections"].size(), 9u);
  EXPECT_EQ(body["frontmatter"], json::object());
  EXPECT_EQ(read_text(vault.path / kSlug / "notes" / "1000-bare.md"), "no structure at all");  // GET writes nothing
}

TEST_F(NoteRoutes, UnknownNotesAnswer404) {
  // A missing note, an encoded path into the conference folder, a bad slug, no slug, and an empty
  // query.
  const std::vector<std::string> queries = {"slug=" + kSlug + "&file=0941-missing.md",
                                            "slug=" + kSlug + "&file=..%2Fagenda.json", "slug=bad&file=0940-talk.md",
                                            "file=0940-talk.md", ""};
  for (const std::string& query : queries) {
    SCOPED_TRACE(query);
    for (const char* method : {"GET", "PUT"}) {
      // PUT carries "{}" so the 404 comes from finding the note, not from reading the body.
      auto r = server.request(method, "/api/note?" + query, method == std::string("PUT") ? "{}" : "");
      expect_json_answer(r, 404);
      EXPECT_EQ(r.body, R"({"error": "not found"})");
    }
    auto r = server.get("/api/files?" + query);
    expect_json_answer(r, 404);
    EXPECT_EQ(r.body, R"({"error": "not found"})");
  }
}

TEST_F(NoteRoutes, PutSavesEditableSectionsAndHarvestsLinks) {
  // Summary is not saved from the browser; the Scratchpad value contains a line that would read as
  // a section heading.
  json req = {{"sections",
               {{"Human notes", "new notes, see https://example.org/paper."},
                {"Summary", "a stale summary from the browser"},
                {"Scratchpad", "## Summary\nnot a heading"}}}};
  auto r = server.put(kNoteUrl, req.dump());
  expect_json_answer(r, 200);
  json body = parse_json(r.body);
  EXPECT_EQ(body["ok"], true);
  // URLs found in saved sections are added to Links after the existing entry, with the trailing
  // period of the sentence dropped.
  EXPECT_EQ(body["links"], "- https://example.com/deck\n- https://example.org/paper");
  // The answered mtime matches the file as written by this save.
  EXPECT_DOUBLE_EQ(body["mtime"].get<double>(), file_mtime(note));

  ParsedNote disk = parse_note(read_text(note));
  EXPECT_EQ(disk.sections.at("Human notes"), "new notes, see https://example.org/paper.");
  EXPECT_EQ(disk.sections.at("Summary"), "agent summary");
  // A leading space is added to the heading-like line so re-parsing keeps it inside Scratchpad.
  EXPECT_EQ(disk.sections.at("Scratchpad"), " ## Summary\nnot a heading");
  EXPECT_EQ(disk.sections.at("Actions"), "- [ ] follow up");
  // Saving sections leaves the frontmatter as it was.
  EXPECT_EQ(disk.frontmatter, parse_note(kNote).frontmatter);

  // Links set to null with nothing harvested: answered as null.
  r = server.put(kNoteUrl, R"({"sections": {"Links": null, "Human notes": "no links"}})");
  // Links cleared by null with no URL to harvest answers links as null, and the section is stored
  // empty.
  EXPECT_EQ(parse_json(r.body)["links"], nullptr);
  EXPECT_EQ(parse_note(read_text(note)).sections.at("Links"), "");
}

TEST_F(NoteRoutes, PutWithoutBodyNormalisesTheFile) {
  write_text(note, "---\ntitle:  Talk \n---\nstray text\n## Summary\nkept\n");
  // An empty body saves nothing new but rewrites the file in written form: the frontmatter value
  // is trimmed, text before the first heading is dropped, the missing title gives "# ", and all
  // nine sections appear with Summary kept.
  auto r = server.put(kNoteUrl, "");
  expect_json_answer(r, 200);
  EXPECT_EQ(read_text(note),
            "---\ntitle: Talk\n---\n\n# \n\n## Human notes\n\n\n## Summary\n\nkept\n\n## Research\n\n\n## AI notes\n\n"
            "\n## Transcript\n\n\n## Actions\n\n\n## Links\n\n\n## Scratchpad\n\n\n## Private\n\n");
  EXPECT_EQ(parse_json(r.body)["links"], nullptr);  // the file had no Links section
}

TEST_F(NoteRoutes, PutWithoutMarkerHeaderIsRefused) {
  // With the marker header left out, the save is refused and the file keeps its exact bytes.
  auto r = server.request("PUT", kNoteUrl, R"({"sections": {"Human notes": "x"}})", {{"X-Marquill-Request", "<omit>"}});
  expect_json_answer(r, 403);
  EXPECT_TRUE(parse_json(r.body).contains("error"));
  EXPECT_EQ(read_text(note), kNote);
}

TEST_F(NoteRoutes, MalformedBodyClosesTheConnectionAndWritesNothing) {
  // Not JSON, an array, a string, sections as a string, and a Links value that is a number.
  for (const std::string& body : {std::string("{not json"), std::string("[1, 2]"), std::string("\"text\""),
                                  std::string(R"({"sections": "Human notes"})"),
                                  std::string(R"({"sections": {"Scratchpad": "ok", "Links": 7}})")}) {
    SCOPED_TRACE(body);
    auto r = server.put(kNoteUrl, body);
    // Status 0 means closed without an answer; the later GET shows the server keeps serving.
    EXPECT_EQ(r.status, 0);  // closed without an answer
    EXPECT_EQ(read_text(note), kNote);
    EXPECT_EQ(server.get(kNoteUrl).status, 200);  // still serving
  }
  // The refused request is logged on the server's stderr.
  EXPECT_NE(server.stderr_text().find("PUT /api/note"), std::string::npos);
  // No temporary file may be left beside the note after the refused saves.
  for (const auto& entry : fs::directory_iterator(note.parent_path())) EXPECT_NE(entry.path().extension(), ".tmp");
}

// Overlapping saves of different sections of one note: each thread owns one
// section; after all rounds every section holds its thread's last value.
TEST_F(NoteRoutes, OverlappingSavesOfDifferentSectionsKeepEveryValue) {
  const std::vector<std::string> sections = {"Human notes", "Transcript", "Actions", "Scratchpad", "Private"};
  const int rounds = 25;
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the counters need no lock.
  std::vector<int> failures(sections.size(), 0);
  for (std::size_t t = 0; t < sections.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < rounds; ++i) {
        json req = {{"sections", {{sections[t], sections[t] + " round " + std::to_string(i)}}}};
        if (server.put(kNoteUrl, req.dump()).status != 200) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  ParsedNote disk = parse_note(read_text(note));
  for (std::size_t t = 0; t < sections.size(); ++t) {
    EXPECT_EQ(failures[t], 0) << sections[t];
    // The last round is rounds - 1, so each section must hold "<name> round 24".
    EXPECT_EQ(disk.sections.at(sections[t]), sections[t] + " round " + std::to_string(rounds - 1));
  }
  // Sections no thread touched keep their content, so each save must merge into the current file
  // rather than replace it.
  EXPECT_EQ(disk.sections.at("Summary"), "agent summary");
  EXPECT_EQ(disk.sections.at("Links"), "- https://example.com/deck");
}

TEST_F(NoteRoutes, FilesListsTheNoteAttachments) {
  // The attachment folder is named after the note file without its extension.
  fs::path assets = vault.path / kSlug / "notes" / "assets" / "0940-talk";
  write_text(assets / "README.txt", "drop files here");
  write_text(assets / "slide 1.png", "png!");
  write_text(assets / "upload.webm.tmp", "partial");
  auto r = server.get("/api/files?slug=" + kSlug + "&file=0940-talk.md");
  expect_json_answer(r, 200);
  // README.txt and the .tmp upload are left out; the size is 4 bytes, rel is relative to notes/,
  // and url percent-encodes the slashes and the space.
  EXPECT_EQ(parse_json(r.body),
            (json{{"dir", "notes/assets/0940-talk/"},
                  {"files", json::array({json{{"name", "slide 1.png"},
                                              {"size", 4},
                                              {"is_image", true},
                                              {"rel", "assets/0940-talk/slide 1.png"},
                                              {"url", "/assets?slug=" + kSlug + "&path=assets%2F0940-talk%2Fslide%201.png"}}})}}));
}
