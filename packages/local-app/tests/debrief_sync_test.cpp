// Filing the debrief's action items into the inbox: the item keys, the
// section that holds the items, and the sync itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agenda/debrief_sync.hpp"
#include "agenda/inbox.hpp"
#include "server/process.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using marquill::testing::read_text;
using marquill::testing::TempDir;
using marquill::testing::write_text;

// Keying drops emphasis and code marks, link targets (keeping the link text), trailing
// punctuation, extra blanks and case, including non-ASCII capitals. A real word change, such as a
// plural or a different name, gives a different key.
TEST(NormAction, CosmeticVariantsShareAKey) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Email **the venue** about [the demo](slides.pdf).", "email the venue about the demo", true},
      {"  Call \t `Bob`   now!!;: ", "call bob now", true},
      {"_Send_ *slides*", "send slides", true},
      {"\xc3\x89" "crire au COMIT\xc3\x89", "\xc3\xa9" "crire au comit\xc3\xa9", true},  // Écrire / écrire
      {"Book [room](a.md) and [hotel](b.md)", "book room and hotel", true},
      {"email the venue", "email the venues", false},
      {"call bob", "call rob", false},
      {"check [x]", "check x", false},  // brackets without a target are not a link
  };
  // Pairs are compared by key equality, so each case checks grouping rather than an exact key
  // form; the streamed pair names any failing case.
  for (const auto& c : cases)
    EXPECT_EQ(detail::norm_action(c.a) == detail::norm_action(c.b), c.same) << c.a << " | " << c.b;
  // The one exact expectation pins the form: lower case, marks and link target removed, trailing
  // period dropped.
  EXPECT_EQ(detail::norm_action("Email **the venue** about [the demo](slides.pdf)."), "email the venue about the demo");
  // Text made only of blanks and punctuation keys to an empty string.
  EXPECT_EQ(detail::norm_action(" ...!  "), "");
}

// The body runs from the first heading whose title, without emphasis or code marks, matches a
// DEBRIEF_ACTION_HEADINGS entry whole, up to the next heading of any level. Blank lines around it
// are trimmed. A heading needs one to six hashes then a blank, and CRLF line ends are accepted.
TEST(ExtractMdSection, FirstMatchingSectionUpToAnyHeading) {
  struct Case {
    std::string text, body;
  } cases[] = {
      {"## Action items\n- [ ] a\n### People\n- [ ] b\n", "- [ ] a"},
      {"# Recap\nintro\n## **Next Steps**\n\n- [ ] x\n\n# Other\n- [ ] y", "- [ ] x"},
      {"## Actions\n- a\n## Notes\nn\n## Actions\n- b", "- a"},
      {"###### `Follow-ups`  \n- [ ] deep\n", "- [ ] deep"},
      {"## Follow ups\r\n- [ ] crlf\r\n#### Done\r\n", "- [ ] crlf"},
      {"####### Actions\n- [ ] seven hashes is no heading\n", ""},
      {"##Actions\n- [ ] no blank after the hashes\n", ""},
      {"## Action items for later\n- [ ] other title\n", ""},
      {"no headings at all\n- [ ] x\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::extract_md_section(c.text, DEBRIEF_ACTION_HEADINGS), c.body) << c.text;
}

namespace {

// Names the conference folder under the vault; the sync is given only this slug.
const std::string kSlug = "2026-05-19-build-day";

// Makes an empty conference folder in a temporary vault and points set_vault at it before each
// test, so DEBRIEF.md and INBOX.md resolve there.
struct Conference : ::testing::Test {
  TempDir vault;
  fs::path conf = vault.path / kSlug;
  void SetUp() override {
    fs::create_directories(conf);
    set_vault(vault.path);
  }
};

}  // namespace

// Under "Next steps", "Email the venue" already has its key in the inbox, and "book the room!"
// shares the Book line's key, so 2 items are filed. They keep their debrief wording and link, and
// the checked "Send slides" is added unchecked. The People item lies past the section's end.
TEST_F(Conference, SyncFilesEachDebriefItemOnceAsOpen) {
  write_text(conf / "DEBRIEF.md",
             "# Debrief\n\nGood day.\n\n## Next steps\n\n"
             "- [ ] **Email** the venue.\n"
             "- [x] Send slides\n"
             "* [ ] Book [the room](rooms.md)\n"
             "- [ ] book the room!\n"  // same key as the line above
             "\n### People\n\n- [ ] Not in the action section\n");
  write_text(conf / "INBOX.md", "# Inbox\n\n## Actions\n\n- [ ] email the venue\n");

  EXPECT_EQ(sync_debrief_actions_to_inbox(kSlug), 2);
  EXPECT_EQ(read_text(conf / "INBOX.md"),
            "# Inbox\n\n## Actions\n\n- [ ] email the venue\n- [ ] Send slides\n- [ ] Book [the room](rooms.md)\n");

  // A cosmetic rewrite of the debrief files nothing new.
  write_text(conf / "DEBRIEF.md",
             "## ACTION ITEMS\n\n- [x] EMAIL   the _venue_\n- [ ] `Send` slides;\n- [ ] Book the room.\n");
  // Case, marks, spacing, punctuation and the heading all change, but every key is already in the
  // inbox, so nothing is added.
  EXPECT_EQ(sync_debrief_actions_to_inbox(kSlug), 0);

  write_text(conf / "DEBRIEF.md", "## Actions\n\n- [ ] Thank the speakers\n");
  // Only the new item is filed, appended after the last existing inbox line.
  EXPECT_EQ(sync_debrief_actions_to_inbox(kSlug), 1);
  EXPECT_NE(read_text(conf / "INBOX.md").find("- [ ] Book [the room](rooms.md)\n- [ ] Thank the speakers\n"),
            std::string::npos);
}

// Each empty case returns 0 rather than failing: no DEBRIEF.md, no action heading, an empty slug
// and a slug with no folder.
TEST_F(Conference, SyncWithNothingToFile) {
  EXPECT_EQ(sync_debrief_actions_to_inbox(kSlug), 0);  // no debrief
  write_text(conf / "DEBRIEF.md", "## Summary\n\n- [ ] an item outside any action section\n");
  EXPECT_EQ(sync_debrief_actions_to_inbox(kSlug), 0);
  // With nothing to file, no INBOX.md is created.
  EXPECT_FALSE(fs::exists(conf / "INBOX.md"));
  EXPECT_EQ(sync_debrief_actions_to_inbox(""), 0);
  EXPECT_EQ(sync_debrief_actions_to_inbox("2026-05-20-missing"), 0);
}
