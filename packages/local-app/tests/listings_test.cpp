/*
 * Tests three things: when a note section holds real content, how speakers are labelled, and the
 * conference list and programme payloads built from a vault of conference folders. The Listings
 * fixture calls set_vault first, so every payload call reads that folder. It then lays out two
 * full conferences, one with an empty agenda, one with no agenda, and one undated folder. Errors
 * are raised per request, so a broken agenda fails the list but not another conference's
 * programme.
 */
#include <gtest/gtest.h>

#include "agenda/import_agenda.hpp"
#include "platform/errors.hpp"
#include "server/process.hpp"
#include "support/server_process.hpp"
#include "vault/listings.hpp"
#include "vault/note_content.hpp"
#include "vault/note_format.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

json J(const char* text) { return parse_json(text); }

// Only the named section gets text; build_note writes every other canonical section empty, so that
// one body alone decides has_content.
std::string note_with(const std::string& section, const std::string& body) {
  Sections sections;
  sections[section] = body;
  return build_note({{"title", "T"}}, "T", sections);
}

// A vault with two conferences; alpha runs 30 minutes late.
class Listings : public ::testing::Test {
 protected:
  TempDir vault;
  fs::path alpha = vault.path / "2026-05-12-alpha";
  fs::path beta = vault.path / "2026-06-01-beta";

  void SetUp() override {
    set_vault(vault.path);
    // Alpha holds a keynote whose speaker list includes an unknown id, two more timed talks, and
    // one event with empty id and times. Offset 30 means every listed time is shown 30 minutes
    // later.
    write_text(alpha / "agenda.json", R"({
      "conference": {"name": "Alpha", "date": "2026-05-12", "tagline": "First", "venue": {"name": "Dock 1"}},
      "speakers": {"ada": {"name": "Ada", "title": "CTO", "company": "Engines"}},
      "schedule_offset_minutes": 30, "schedule_revision": 2,
      "rooms": [{"id": "main", "name": "Main"}],
      "events": [
        {"id": "keynote", "type": "keynote", "title": "Keynote", "start": "2026-05-12T09:40:00+01:00",
         "end": "2026-05-12T10:10:00+01:00", "room": "main", "speakers": ["ada", "ghost"], "tags": ["x"]},
        {"id": "talk", "title": "Talk", "start": "2026-05-12T11:00:00+01:00", "end": "2026-05-12T11:30:00+01:00"},
        {"id": "seeded", "title": "Seeded", "start": "2026-05-12T12:00:00+01:00", "end": "2026-05-12T12:30:00+01:00"},
        {"id": "", "title": "Untimed", "start": "", "end": ""}
      ]})");
    // Note files are named by the raw start as HHMM plus the event id, so the 09:40 keynote maps
    // to 0940-keynote.md even though it is shown at 10:10.
    write_text(alpha / "notes" / "0940-keynote.md", note_with("Human notes", "met Ada"));
    // A lone quote in Summary is seeded text, so this note does not count as having notes.
    write_text(alpha / "notes" / "1200-seeded.md", note_with("Summary", "> quoted description"));
    write_text(beta / "agenda.json",
               R"({"conference": {"name": "Beta", "date": "2026-06-01"}, "events": [
                    {"id": "b", "title": "B", "start": "2026-06-01T09:00", "end": "2026-06-01T10:00"}]})");
    write_text(vault.path / "2026-07-01-empty" / "agenda.json", "{}");
    fs::create_directories(vault.path / "2026-08-01-no-agenda");
    fs::create_directories(vault.path / "Not-A-Conference");
  }
};

}  // namespace

// Seeded placeholder text and whitespace do not count. An AI notes body that contains its
// placeholder sentence counts as empty even with words around it. In Summary a lone quote is
// seeded, but a quote followed by more text counts. In Actions only a checkbox line with text
// counts, with "-" or "*" and any indent. Private counts for any text.
TEST(NoteContent, SectionRules) {
  struct Case {
    const char* section;
    std::string body;
    bool expected;
  };
  const Case cases[] = {
      {"Human notes", "  \n\n ", false},
      {"Human notes", "real words", true},
      {"Human notes", "> a quote counts outside Summary", true},
      {"Summary", "_AI-driven \u2014 seeded from the agenda._\n\n> the description", false},
      {"Summary", "> quote\nan agent's summary", true},
      {"Research", "_Speaker & company dossier \u2014 run tools/research._", false},
      {"AI notes", "prefix Agent-owned. Live notes and follow-up research land here. suffix", false},
      {"Actions", "_Tasks and follow-ups \u2014 `- [ ] task` lines._", false},
      {"Actions", "- [ ]   \nplain text is not an action", false},
      {"Actions", "- [x] mailed the speaker", true},
      {"Actions", "  * [ ] book dinner", true},
      {"Private", "ciphertext:abc", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::section_has_real_content(c.section, c.body), c.expected) << c.section << ": " << c.body;
}

// A Links section never counts, while the same URL under Human notes does. A note freshly written
// from an agenda event, description and links included, must have no real content. write_note
// names it 0930-k.md from the event's start and id.
TEST(NoteContent, LinksNeverCountAndAFreshNoteHasNone) {
  TempDir dir;
  write_text(dir.path / "links.md", note_with("Links", "- https://example.com/deck"));
  write_text(dir.path / "human.md", note_with("Human notes", "https://example.com/deck"));
  EXPECT_FALSE(has_content(dir.path / "links.md"));
  EXPECT_TRUE(has_content(dir.path / "human.md"));

  const json manifest = J(R"({"conference": {"name": "C", "date": "2026-05-19", "timezone": "UTC"},
      "speakers": {"ada": {"name": "Ada", "role": "CTO"}},
      "events": [{"id": "k", "type": "keynote", "title": "K", "description": "Line one\n\nLine three",
                  "start": "2026-05-19T09:30", "end": "2026-05-19T10:00", "speakers": ["ada"],
                  "links": [{"url": "https://example.com/k", "label": "Page"}]}]})");
  ASSERT_TRUE(write_note(dir.path, manifest["events"][0], manifest));
  EXPECT_FALSE(has_content(dir.path / "0930-k.md"));
}

// The label is the name, then the role (or the title when the role is missing or empty), then the
// company, all in parentheses. A company alone adds nothing: speaker c comes out as just its name.
// A speaker with no name uses its id, and a non-object entry or an unknown id gives only the id.
TEST(SpeakerLabel, NameRoleCompany) {
  const json speakers = J(R"({"a": {"name": "Ada", "role": "CTO", "company": "Engines"},
      "b": {"name": "Bo", "role": "", "title": "Chair"}, "c": {"name": "Cy", "company": "Co"},
      "d": {"role": "Host"}, "e": "not a map"})");
  const std::pair<const char*, const char*> cases[] = {
      {"a", "Ada (CTO, Engines)"}, {"b", "Bo (Chair)"}, {"c", "Cy"}, {"d", "d (Host)"},
      {"e", "e"},                  {"ghost", "ghost"},
  };
  for (const auto& [id, want] : cases) EXPECT_EQ(speaker_label(id, speakers), want) << id;
}

// Newest date first. The empty agenda, the folder without an agenda and the undated folder are
// left out. Alpha's sessions is 3 of its 4 events, because the one with empty id and times is not
// counted. with_notes is 1, because only the keynote note has real content.
TEST_F(Listings, ConferenceListLatestFirstWithCounts) {
  EXPECT_EQ(dump_compact(conferences_payload()),
            R"([{"slug": "2026-06-01-beta", "name": "Beta", "date": "2026-06-01", "tagline": "", "venue": "", )"
            R"("sessions": 1, "with_notes": 0}, )"
            R"({"slug": "2026-05-12-alpha", "name": "Alpha", "date": "2026-05-12", "tagline": "First", )"
            R"("venue": "Dock 1", "sessions": 3, "with_notes": 1}])");
}

TEST_F(Listings, ProgrammeShowsShiftedTimesAndNotesByRawStart) {
  // The keynote's raw 09:40 to 10:10 at +01:00, plus offset 30, is shown as 10:10 to 10:40, while
  // its note is still found under 0940. Speaker ids become labels and unknown ids pass through.
  // Absent track and description come out as empty strings, and an absent type comes out as null.
  const json payload = conference_payload("2026-05-12-alpha");
  ASSERT_TRUE(payload.is_object());
  EXPECT_EQ(payload["conference"]["venue"], json({{"name", "Dock 1"}}));
  EXPECT_EQ(payload["schedule_offset_minutes"], 30);
  EXPECT_EQ(payload["schedule_revision"], 2);
  EXPECT_EQ(payload["chat"], true);
  EXPECT_EQ(payload["tracks"], json::array());
  const json& events = payload["events"];
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(dump_compact(events[0]),
            R"({"id": "keynote", "type": "keynote", "title": "Keynote", "start": "2026-05-12T10:10:00+01:00", )"
            R"("end": "2026-05-12T10:40:00+01:00", "room": "main", "track": "", "description": "", "tags": ["x"], )"
            R"j("speakers": ["Ada (CTO, Engines)", "ghost"], "note": "0940-keynote.md", "has_notes": true})j");
  EXPECT_EQ(events[1]["type"], nullptr);
  EXPECT_EQ(events[1]["has_notes"], false);  // no note file
  EXPECT_EQ(events[2]["has_notes"], false);  // only seeded text
  // The event without id or times gets neither a note name nor has_notes, rather than false.
  EXPECT_FALSE(events[3].contains("note"));
  EXPECT_FALSE(events[3].contains("has_notes"));

  // Beta's agenda has no offset key, so it reads as 0.
  EXPECT_EQ(conference_payload("2026-06-01-beta")["schedule_offset_minutes"], 0);
  // Null, not a throw, for an empty agenda, a missing agenda, an unknown slug, a slug that climbs
  // out of the vault, and an empty slug.
  for (const char* slug : {"2026-07-01-empty", "2026-08-01-no-agenda", "2026-09-09-unknown", "../x", ""})
    EXPECT_TRUE(conference_payload(slug).is_null()) << slug;
}

// An offset of 2000 minutes is refused with ValueError, both by the list and by that conference's
// own payload. A missing conference date or unparsable JSON also makes the list throw. Beta still
// loads afterwards.
TEST_F(Listings, BrokenAgendasFailTheRequestThatReadsThem) {
  write_text(alpha / "agenda.json", R"({"conference": {"name": "Alpha", "date": "2026-05-12"},
      "schedule_offset_minutes": 2000, "events": []})");
  EXPECT_THROW(conferences_payload(), ValueError);
  EXPECT_THROW(conference_payload("2026-05-12-alpha"), ValueError);
  write_text(alpha / "agenda.json", R"({"conference": {"name": "Alpha"}, "events": []})");
  EXPECT_THROW(conferences_payload(), std::exception);
  write_text(alpha / "agenda.json", "{not json");
  EXPECT_THROW(conferences_payload(), std::exception);
  EXPECT_TRUE(conference_payload("2026-06-01-beta").is_object());  // other conferences still load
}
