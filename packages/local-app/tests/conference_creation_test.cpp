/*
 * Tests for importing an agenda manifest into a conference folder under the vault. The folder is
 * named from the date and the conference name, and it gets agenda.json, a README, speakers.md, one
 * note per event and one asset folder per note. Importing again keeps existing notes and writes
 * only missing files. An invalid manifest, or a folder linked outside the vault, fails with
 * ValueError and writes nothing. Other checks cover the shipped starter agenda, the preview
 * summary, and the request body shapes that parse_agenda_payload accepts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "agenda/agenda_manifest.hpp"
#include "agenda/conference_creation.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "server/process.hpp"
#include "server/resources.hpp"
#include "support/server_process.hpp"
#include "vault/note_content.hpp"
#include "vault/note_format.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

json J(const char* text) { return parse_json(text); }

// The name holds a non-ASCII letter, which drops out of the slug. The second event has no id, so
// its files are named from start time and title, as "1010-coffee" below.
const char* kManifest = R"({
  "conference": {"name": "Caf\u00e9 Day", "date": "2026-05-19", "timezone": "Europe/Lisbon"},
  "speakers": {"ada": {"name": "Ada", "role": "CTO", "company": "Engines", "bio": "Builds engines."}},
  "events": [
    {"id": "opening-keynote", "type": "keynote", "title": "Opening", "start": "2026-05-19T09:40:00+01:00",
     "end": "2026-05-19T10:10:00+01:00", "room": "Main", "speakers": ["ada"], "description": "Why.",
     "links": ["https://example.com/k"]},
    {"title": "Coffee", "type": "break", "start": "2026-05-19T10:10:00+01:00", "end": "2026-05-19T10:30:00+01:00",
     "room": "Foyer"}
  ]})";

class Creation : public ::testing::Test {
 protected:
  TempDir vault;
  // The slug is the date plus the name with the non-ASCII letter removed.
  fs::path dir = vault.path / "2026-05-19-caf-day";
  void SetUp() override { set_vault(vault.path); }
};

}  // namespace

TEST_F(Creation, WritesTheConferenceFolder) {
  EXPECT_EQ(create_conference(J(kManifest)),
            "Imported 'Caf\u00e9 Day' -> 2026-05-19-caf-day/ (2 session notes, 0 preserved).");

  // agenda.json holds exactly the normalised manifest, not the input as given.
  EXPECT_EQ(read_file(dir / "agenda.json"), dump_pretty(normalize_manifest(J(kManifest))));

  // Each session note has a matching asset folder with a README naming the session.
  EXPECT_EQ(read_file(dir / "notes" / "assets" / "1010-coffee" / "README.txt"),
            "Drop folder for: Coffee\n\nPut images, screenshots, PDFs, or notes for this talk here.\n"
            "The notes app's Files tab lists everything in this folder.\nImages pasted/dropped in the app also land "
            "here.\n");

  // Front matter lists the speaker's display name, not the "ada" key, and the time range in the
  // conference timezone.
  const ParsedNote note = parse_note(read_file(dir / "notes" / "0940-opening-keynote.md"));
  EXPECT_EQ(note.title, "Opening");
  EXPECT_EQ(note.frontmatter, (FrontMatter{{"title", "Opening"},
                                           {"time", "2026-05-19 09:40\u201310:10 (Europe/Lisbon)"},
                                           {"type", "keynote"},
                                           {"room", "Main"},
                                           {"speakers", "Ada"}}));
  EXPECT_NE(note.sections.at("Summary").find("> Why."), std::string::npos);
  EXPECT_EQ(note.sections.at("Links"), "- <https://example.com/k>");
  // The description quoted in Summary does not count as content, so a freshly seeded note still
  // reads as untouched.
  EXPECT_FALSE(has_content(dir / "notes" / "0940-opening-keynote.md"));

  // The README spells out the weekday and lists each session's time, title, type and speakers.
  const std::string readme = read_file(dir / "README.md");
  for (const char* part : {"# Caf\u00e9 Day", "Tuesday 19 May 2026", "09:40\u201310:10 **Opening** (keynote)",
                           "Ada (CTO, Engines)", "- Main\n"})
    EXPECT_NE(readme.find(part), std::string::npos) << part;
  const std::string speakers = read_file(dir / "speakers.md");
  for (const char* part : {"## Ada", "CTO, Engines", "Builds engines.", "Opening"})
    EXPECT_NE(speakers.find(part), std::string::npos) << part;
}

TEST_F(Creation, AgendaJsonIsTheNormalizedManifestByteForByte) {
  create_conference(J(R"({
    "conference": {"name": "Caf\u00e9 Day", "date": "2026-05-19", "timezone": "Europe/Lisbon"},
    "speakers": {"ada": {"name": "Ada", "role": "CTO"}},
    "events": [{"id": "opening-keynote", "title": "Opening \ud83c\udf89", "start": "2026-05-19T09:40:00+01:00",
                "end": "2026-05-19T10:10:00+01:00", "room": "Main", "speakers": ["ada"]}]})"));
  EXPECT_EQ(read_file(dir / "agenda.json"), R"({
  "conference": {
    "name": "Caf\u00e9 Day",
    "date": "2026-05-19",
    "timezone": "Europe/Lisbon",
    "id": "caf-day-2026",
    "url": "",
    "description": "",
    "venue": {
      "name": "",
      "address": "",
      "city": "",
      "country": ""
    }
  },
  "speakers": {
    "ada": {
      "name": "Ada",
      "role": "CTO",
      "company": "",
      "bio": "",
      "url": "",
      "social": {}
    }
  },
  "events": [
    {
      "id": "opening-keynote",
      "type": "talk",
      "title": "Opening \ud83c\udf89",
      "description": "",
      "start": "2026-05-19T09:40:00+01:00",
      "end": "2026-05-19T10:10:00+01:00",
      "room": "Main",
      "track": "",
      "speakers": [
        "ada"
      ],
      "tags": [],
      "links": []
    }
  ],
  "schema_version": "marquill.agenda.v1",
  "rooms": [
    {
      "id": "Main",
      "name": "Main"
    }
  ],
  "tracks": [],
  "sources": []
})");
}

// The first import carries schedule_offset_minutes. Then the keynote note is edited and one asset
// README is deleted before importing again.
TEST_F(Creation, RecreationKeepsNotesAndAddsOnlyNewOnes) {
  json manifest = J(kManifest);
  manifest["schedule_offset_minutes"] = 15;
  create_conference(manifest);
  const fs::path edited = dir / "notes" / "0940-opening-keynote.md";
  write_text(edited, "my own notes\n");
  fs::remove(dir / "notes" / "assets" / "1010-coffee" / "README.txt");

  json again = J(kManifest);
  again["events"].push_back(J(R"({"id": "late", "title": "Late", "start": "2026-05-19T17:00:00+01:00",
                                  "end": "2026-05-19T17:30:00+01:00", "room": "Main"})"));
  // Only the new "late" event gets a note. Both earlier notes count as preserved, edited or not.
  EXPECT_EQ(create_conference(again),
            "Imported 'Caf\u00e9 Day' -> 2026-05-19-caf-day/ (1 session notes, 2 preserved).");
  EXPECT_EQ(read_file(edited), "my own notes\n");
  EXPECT_TRUE(fs::exists(dir / "notes" / "1700-late.md"));
  EXPECT_TRUE(fs::exists(dir / "notes" / "assets" / "1700-late" / "README.txt"));
  // A missing README in an existing asset folder is written again.
  EXPECT_TRUE(fs::exists(dir / "notes" / "assets" / "1010-coffee" / "README.txt"));  // missing notice restored
  // agenda.json is rewritten from the new manifest, which has no offset, so the earlier value does
  // not linger.
  EXPECT_FALSE(parse_json(read_file(dir / "agenda.json")).contains("schedule_offset_minutes"));
}

// All validation errors are reported together, joined by "; ", and the vault stays empty.
TEST_F(Creation, InvalidManifestWritesNothing) {
  try {
    create_conference(J(R"({"conference": {"date": "2026-05-19"}, "events": []})"));
    ADD_FAILURE();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "conference.name is required; events must contain at least one item");
  }
  EXPECT_TRUE(fs::is_empty(vault.path));
}

// The conference path is a symlink to a folder outside the vault, so the import is refused and
// nothing lands there.
TEST_F(Creation, RefusesAConferenceFolderLinkedOutsideTheVault) {
  TempDir outside;
  fs::create_directory_symlink(outside.path, dir);
  EXPECT_THROW(create_conference(J(kManifest)), ValueError);
  EXPECT_TRUE(fs::is_empty(outside.path));
}

// The shipped starter agenda must validate with no errors or warnings, have at least twenty
// events, and seed one untouched note per event.
TEST(StarterAgenda, ValidatesCleanlyAndSeedsEmptyNotes) {
  const json starter = parse_json(read_file(tools_dir() / "starter-agenda.json"));
  const json result = validate_manifest(starter);
  EXPECT_EQ(result["errors"], json::array());
  EXPECT_EQ(result["warnings"], json::array());
  EXPECT_GE(result["summary"]["event_count"].get<int>(), 20);

  TempDir vault;
  set_vault(vault.path);
  create_conference(starter);
  const fs::path notes = vault.path / result["summary"]["slug"].get<std::string>() / "notes";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(notes)) {
    if (!entry.is_regular_file()) continue;
    ++count;
    EXPECT_FALSE(has_content(entry.path())) << entry.path();
  }
  EXPECT_EQ(count, result["summary"]["event_count"].get<int>());
}

// notable_count appears in the summary of a valid manifest. A non-object gets ok false with an
// empty manifest and summary.
TEST(ConferencePreview, AddsNotableCountOnlyForAManifest) {
  const json preview = conference_preview(J(kManifest));
  EXPECT_EQ(preview["ok"], true);
  EXPECT_EQ(preview["schema_version"], "marquill.agenda.v1");
  EXPECT_EQ(preview["summary"]["notable_count"], 2);
  const json refused = conference_preview(J("[]"));
  EXPECT_EQ(dump_compact(refused),
            R"({"ok": false, "schema_version": "marquill.agenda.v1", "manifest": {}, )"
            R"("errors": ["manifest must be a JSON object"], "warnings": [], "summary": {}})");
}

// The manifest may come wrapped as "agenda" or "manifest", bare, or as a JSON string. "agenda"
// wins when both keys are present.
TEST(ParseAgendaPayload, AcceptedShapesAndRefusals) {
  const json manifest = J(R"({"conference": {"name": "X"}})");
  const json accepted[] = {
      json{{"agenda", manifest}},
      json{{"manifest", manifest}},
      json{{"agenda", manifest.dump()}, {"manifest", "ignored"}},
      manifest,
      json(manifest.dump()),
  };
  for (const auto& body : accepted) EXPECT_EQ(parse_agenda_payload(body), manifest) << body.dump();
  // A string is parsed but not checked for shape, so an array inside "agenda" is returned as it
  // is.
  EXPECT_EQ(parse_agenda_payload(json{{"agenda", "[1]"}}), J("[1]"));

  // A null "agenda" is refused rather than falling back to "manifest".
  const std::pair<json, const char*> refused[] = {
      {json{{"agenda", nullptr}, {"manifest", manifest}}, "agenda must be a JSON object"},
      {json{{"agenda", 5}}, "agenda must be a JSON object"},
      {J("[1, 2]"), "agenda must be a JSON object"},
      {json{{"agenda", "{not json"}}, "parse error"},
  };
  for (const auto& [body, reason] : refused) {
    try {
      parse_agenda_payload(body);
      ADD_FAILURE() << body.dump();
    } catch (const ValueError& e) {
      // rfind at position 0 checks only that the message starts with the expected reason.
      EXPECT_EQ(std::string(e.what()).rfind(reason, 0), 0u) << e.what();
    }
  }
}
