/*
 * Tests the two note writers, apply_note_section for one named section and save_note_sections for
 * a JSON object of sections, against a temporary note holding every section the format knows. Each
 * test reads the file back through parse_note and compares sections, or the rebuilt text, with the
 * fixture, so untouched parts must survive byte for byte. The cases cover which sections a save
 * applies or ignores, how Links is rebuilt from Human notes, how heading lines inside section text
 * are neutralised, that bad input throws before anything is written, and that concurrent writers
 * of different sections keep each other's changes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "support/server_process.hpp"
#include "vault/note_format.hpp"
#include "vault/note_write.hpp"

using namespace marquill;
using marquill::testing::read_text;
using marquill::testing::TempDir;
using marquill::testing::write_text;

namespace {

// The fixture has front matter, a title heading and nine sections, with Research empty, so a
// parsed note with Research cleared again must rebuild to exactly this text.
const std::string kNote =
    "---\ntitle: Talk\ntime: 09:40\nrecording: assets/0940-talk/rec.webm\n---\n\n# Talk\n"
    "\n## Human notes\n\nold notes\n"
    "\n## Summary\n\nagent summary\n"
    "\n## Research\n\n"
    "\n## AI notes\n\nagent notes\n"
    "\n## Transcript\n\nsaid things\n"
    "\n## Actions\n\n- [ ] follow up\n"
    "\n## Links\n\n- https://example.com/deck\n"
    "\n## Scratchpad\n\nscratch\n"
    "\n## Private\n\ncipher==\n";

// Each test gets its own temporary folder with the fixture written as 0940-talk.md; disk()
// reparses whatever is on disk at the moment of the call.
struct NoteFile : ::testing::Test {
  TempDir dir;
  fs::path path = dir.path / "0940-talk.md";
  void SetUp() override { write_text(path, kNote); }
  ParsedNote disk() const { return parse_note(read_text(path)); }
};

}  // namespace

TEST_F(NoteFile, ApplyNoteSectionReplacesOnlyItsSection) {
  // The text is trimmed on write, so the surrounding blank lines and spaces vanish; the return
  // value is a message naming the file.
  EXPECT_EQ(apply_note_section(path, "Research", std::string("\n  found this  \n\n")),
            "Research section updated in 0940-talk.md.");
  ParsedNote note = disk();
  EXPECT_EQ(note.sections.at("Research"), "found this");
  // Putting Research back to empty and rebuilding must reproduce the fixture, which shows no other
  // byte moved.
  note.sections["Research"] = "";
  EXPECT_EQ(build_note(note), kNote);  // everything else byte for byte

  // A nullopt body empties the section but keeps it, since at() below still finds it.
  apply_note_section(path, "Summary", std::nullopt);
  EXPECT_EQ(disk().sections.at("Summary"), "");
  // A name outside the note's known sections, such as Notes, is refused with invalid_argument.
  EXPECT_THROW(apply_note_section(path, "Notes", std::string("x")), std::invalid_argument);
}

TEST_F(NoteFile, SaveWithNoSectionsRewritesUnchanged) {
  // An empty object or null still rewrites the file; the result carries the current Links text and
  // the file's modification time after the write.
  NoteSave saved = save_note_sections(path, json::object());
  EXPECT_EQ(read_text(path), kNote);
  EXPECT_EQ(saved.links, std::optional<std::string>("- https://example.com/deck"));
  EXPECT_DOUBLE_EQ(saved.mtime, file_mtime(path));
  save_note_sections(path, nullptr);
  EXPECT_EQ(read_text(path), kNote);
}

TEST_F(NoteFile, SaveAppliesOnlyEditableSections) {
  // Summary and AI notes keep their text and Unknown is ignored, while Scratchpad is applied and
  // null on Transcript empties it.
  json req = {{"Summary", "stale summary"},
              {"AI notes", nullptr},
              {"Scratchpad", "new scratch"},
              {"Transcript", nullptr},
              {"Unknown", "x"}};
  NoteSave saved = save_note_sections(path, req);
  ParsedNote note = disk();
  EXPECT_EQ(note.sections.at("Summary"), "agent summary");
  EXPECT_EQ(note.sections.at("AI notes"), "agent notes");
  EXPECT_EQ(note.sections.at("Scratchpad"), "new scratch");
  EXPECT_EQ(note.sections.at("Transcript"), "");
  EXPECT_EQ(note.sections.at("Human notes"), "old notes");
  // Links stays as it was because the request carries no Human notes to harvest from.
  EXPECT_EQ(note.sections.at("Links"), "- https://example.com/deck");  // not recomputed
  EXPECT_EQ(note.frontmatter, parse_note(kNote).frontmatter);
  EXPECT_EQ(saved.links, std::optional<std::string>("- https://example.com/deck"));
}

TEST_F(NoteFile, SaveWithHumanNotesHarvestsLinks) {
  // Each URL found in Human notes becomes a bullet in Links, with the sentence-ending period
  // dropped from the second one.
  NoteSave saved =
      save_note_sections(path, {{"Human notes", "see https://example.com/deck and https://example.org/paper."}});
  EXPECT_EQ(saved.links, std::optional<std::string>("- https://example.com/deck\n- https://example.org/paper"));
  EXPECT_EQ(disk().sections.at("Links"), *saved.links);

  // A link removed from Links comes back on the next save that carries Human notes.
  saved = save_note_sections(path, {{"Human notes", "see https://example.org/paper"}, {"Links", ""}});
  EXPECT_EQ(saved.links, std::optional<std::string>("- https://example.org/paper"));

  // Links set to null with nothing harvested answers null and empties the section.
  saved = save_note_sections(path, {{"Human notes", nullptr}, {"Links", nullptr}});
  EXPECT_EQ(saved.links, std::nullopt);
  EXPECT_EQ(disk().sections.at("Links"), "");
  EXPECT_EQ(disk().sections.at("Human notes"), "");
}

TEST_F(NoteFile, SavedHeadingLineIsIndentedAndNoOtherSectionChanges) {
  // A line starting with ## inside section text would parse as a new heading; the writer prefixes
  // it with a space, so Summary keeps the agent text and the section count stays nine.
  NoteSave saved = save_note_sections(path, {{"Human notes", "intro\n## Summary\nmy own summary"},
                                             {"Links", "## Links\n- x.com"}});
  ParsedNote note = disk();
  EXPECT_EQ(note.sections.at("Human notes"), "intro\n ## Summary\nmy own summary");
  EXPECT_EQ(note.sections.at("Summary"), "agent summary");
  EXPECT_EQ(note.sections.at("Links"), " ## Links\n- x.com");
  EXPECT_EQ(saved.links, std::optional<std::string>(" ## Links\n- x.com"));
  EXPECT_EQ(note.sections.size(), 9u);
}

TEST_F(NoteFile, MalformedSectionsThrowBeforeWriting) {
  // Every case is either not an object or gives an editable section a value that is neither a
  // string nor empty; the file must be untouched after each throw, even when another entry in the
  // same object was valid.
  const std::vector<json> bad = {json::array({1}), json("text"), json(3),
                                 json{{"Scratchpad", "fine"}, {"Human notes", 5}},
                                 json{{"Links", json::array({"a"})}}, json{{"Private", true}}};
  for (const json& sections : bad) {
    SCOPED_TRACE(sections.dump());
    EXPECT_THROW(save_note_sections(path, sections), std::invalid_argument);
    EXPECT_EQ(read_text(path), kNote);
  }
  // Empty JSON values count as null; wrong kinds outside EDITABLE are ignored.
  save_note_sections(path, {{"Scratchpad", json::array()}, {"Actions", false}, {"Summary", 42}});
  EXPECT_EQ(disk().sections.at("Scratchpad"), "");
  EXPECT_EQ(disk().sections.at("Actions"), "");
  EXPECT_EQ(disk().sections.at("Summary"), "agent summary");
}

// Overlapping writers of different sections: with the per-note lock no
// writer's change is dropped by another's stale re-read.
TEST_F(NoteFile, OverlappingWritersNeverDropEachOther) {
  // Six threads, three saving and three applying, each write their own section 60 times; every
  // section must end with its own last round, e.g. Scratchpad 59.
  const std::vector<std::string> user_sections = {"Scratchpad", "Transcript", "Actions"};
  const std::vector<std::string> agent_sections = {"Summary", "Research", "AI notes"};
  const int rounds = 60;
  std::vector<std::thread> threads;
  for (const auto& name : user_sections)
    threads.emplace_back([&, name] {
      for (int i = 0; i < rounds; ++i) save_note_sections(path, {{name, name + " " + std::to_string(i)}});
    });
  for (const auto& name : agent_sections)
    threads.emplace_back([&, name] {
      for (int i = 0; i < rounds; ++i) apply_note_section(path, name, name + " " + std::to_string(i));
    });
  for (auto& t : threads) t.join();
  ParsedNote note = disk();
  for (const auto& name : user_sections) EXPECT_EQ(note.sections.at(name), name + " " + std::to_string(rounds - 1));
  for (const auto& name : agent_sections) EXPECT_EQ(note.sections.at(name), name + " " + std::to_string(rounds - 1));
  // No .tmp file may be left behind in the folder once all writers are done.
  for (const auto& entry : fs::directory_iterator(dir.path)) EXPECT_NE(entry.path().extension(), ".tmp");
}
