// The server's appends: items into the conference inbox, transcripts and
// items into a note. Each keeps the file's format, and appends that run at
// the same moment all land.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "agenda/inbox.hpp"
#include "agenda/note_appends.hpp"
#include "server/process.hpp"
#include "support/server_process.hpp"
#include "vault/actions.hpp"
#include "vault/note_format.hpp"
#include "vault/note_write.hpp"

using namespace marquill;
using marquill::testing::read_text;
using marquill::testing::TempDir;
using marquill::testing::write_text;

namespace {

// kSlug is the name of the conference folder under the vault, and kFile is the session note inside
// that folder's notes directory.
const std::string kSlug = "2026-05-19-build-day";
const std::string kFile = "0940-opening-keynote.md";

// The literal is split right after the hex escape because a hex escape would otherwise take in the
// digits that follow it. The note has two front-matter keys and every section heading, and Actions
// already holds one open item, "existing", which the counts below include.
const std::string kNote =
    "---\ntitle: Opening Keynote\ntime: 2026-05-19 09:40\xe2\x80\x93" "10:10 (Europe/Lisbon)\n---\n\n# Opening Keynote\n"
    "\n## Human notes\n\nmy notes\n"
    "\n## Summary\n\nagent summary\n"
    "\n## Research\n\n"
    "\n## AI notes\n\n"
    "\n## Transcript\n\n"
    "\n## Actions\n\n- [ ] existing\n"
    "\n## Links\n\n"
    "\n## Scratchpad\n\n"
    "\n## Private\n\n";

// Each test gets a fresh temporary vault holding only the session note. The server is pointed at
// the vault after the note is written, and INBOX.md does not exist until something is appended to
// it.
struct Conference : ::testing::Test {
  TempDir vault;
  fs::path conf = vault.path / kSlug;
  fs::path inbox = conf / "INBOX.md";
  fs::path note = conf / "notes" / kFile;
  void SetUp() override {
    write_text(note, kNote);
    set_vault(vault.path);
  }
  // Rereads and parses the file on every call, so assertions check what reached disk.
  ParsedNote disk() const { return parse_note(read_text(note)); }
};

// Flattens items to strings with a " (done)" suffix, so both text and done state are compared in
// one list.
std::vector<std::string> texts(const std::vector<ActionItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.text + (item.done ? " (done)" : ""));
  return out;
}

}  // namespace

// A blank item still returns the inbox path but creates no file. Text is trimmed, and a leading "-
// [x]" makes a done item rather than a nested checkbox.
TEST_F(Conference, InboxAppendsKeepTheFormat) {
  EXPECT_EQ(append_inbox_action(kSlug, "   "), inbox);
  EXPECT_FALSE(fs::exists(inbox));  // an empty item writes nothing

  EXPECT_EQ(append_inbox_action(kSlug, "  Call the venue "), inbox);
  append_inbox_action(kSlug, "- [x] Already done");
  EXPECT_EQ(read_text(inbox), "# Inbox\n\n## Actions\n\n- [ ] Call the venue\n- [x] Already done\n");

  // Whatever else the file held is replaced by the format.
  write_text(inbox, "# My inbox\n\nintro\n\n## Actions\n\n- [ ] kept\n\n## Links\n\n- dropped\n");
  // Rewriting drops the custom title, the intro and the Links section, and it keeps only the
  // existing Actions items plus the new one.
  append_inbox_action(kSlug, "new");
  EXPECT_EQ(read_text(inbox), "# Inbox\n\n## Actions\n\n- [ ] kept\n- [ ] new\n");

  // Refused slugs: empty, a bare date with no name, a folder that does not exist, and one that
  // climbs out with "../". Each returns an empty result.
  for (const std::string& bad : std::vector<std::string>{"", "2026-05-19", "2026-05-19-missing", "../" + kSlug})
    EXPECT_FALSE(append_inbox_action(bad, "x")) << bad;
}

// The heading lines inside the second item do not end the Actions section or start a new one, so
// parsing still yields exactly the three items in order.
TEST_F(Conference, AnItemThatLooksLikeAHeadingCannotHideEarlierItems) {
  append_inbox_action(kSlug, "first");
  append_inbox_action(kSlug, "second\n## Actions\n## Summary");
  append_inbox_action(kSlug, "third");
  EXPECT_EQ(texts(parse_actions(detail::inbox_read_actions(inbox))),
            (std::vector<std::string>{"first", "second", "third"}));
}

// Items go after "existing", in call order. Whitespace-only text, even with a newline in it,
// leaves the file byte-for-byte unchanged.
TEST_F(Conference, SessionActionAppends) {
  EXPECT_EQ(append_session_action(kSlug, kFile, "Call the venue"), note);
  EXPECT_EQ(append_session_action(kSlug, kFile, " - [x] Already done "), note);
  const std::string after = read_text(note);
  EXPECT_EQ(append_session_action(kSlug, kFile, " \n "), note);
  EXPECT_EQ(read_text(note), after);  // empty item: nothing written

  // The other sections and the two front-matter keys come through the append untouched.
  ParsedNote n = disk();
  EXPECT_EQ(n.sections.at("Actions"), "- [ ] existing\n- [ ] Call the venue\n- [x] Already done");
  EXPECT_EQ(n.sections.at("Human notes"), "my notes");
  EXPECT_EQ(n.sections.at("Summary"), "agent summary");
  EXPECT_EQ(n.frontmatter.size(), 2u);

  // A note that does not exist, and a name leading out of the notes folder, are both refused.
  EXPECT_FALSE(append_session_action(kSlug, "0941-missing.md", "x"));
  EXPECT_FALSE(append_session_action(kSlug, "../agenda.json", "x"));
}

// Blocks are trimmed and joined with one empty line. The second call's newline in the recording
// becomes a space, so no "fake" key can be injected. Its empty source leaves transcript as "local"
// from the first call.
TEST_F(Conference, TranscriptAppendsAddBlocksAndStampTheSource) {
  EXPECT_EQ(append_transcript(kSlug, kFile, "  first part  \n", "notes/assets/a/rec-1.m4a", "local"), note);
  append_transcript(kSlug, kFile, "second part", "notes/assets/a/rec-2.m4a\nfake: entry", "");
  const std::string after = read_text(note);
  // Whitespace-only text writes nothing, even when a recording and a source are given.
  EXPECT_EQ(append_transcript(kSlug, kFile, "   ", "ignored", "ignored"), note);
  EXPECT_EQ(read_text(note), after);

  ParsedNote n = disk();
  EXPECT_EQ(n.sections.at("Transcript"), "first part\n\nsecond part");
  EXPECT_EQ(*front_matter_get(n.frontmatter, "recording"), "notes/assets/a/rec-2.m4a fake: entry");
  EXPECT_EQ(*front_matter_get(n.frontmatter, "transcript"), "local");
  EXPECT_EQ(front_matter_get(n.frontmatter, "fake"), nullptr);
  EXPECT_EQ(n.sections.at("Actions"), "- [ ] existing");
  EXPECT_FALSE(append_transcript("bad", kFile, "x"));
}

// Six threads each run twenty rounds against the same inbox and note. Thread 0 also adds
// transcript blocks, and thread 1 rewrites Scratchpad, so whole-section saves race with appends to
// the same file.
TEST_F(Conference, ConcurrentAppendsAllLand) {
  constexpr int kThreads = 6, kEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string id = std::to_string(t) + "-" + std::to_string(i);
        append_inbox_action(kSlug, "inbox " + id);
        append_session_action(kSlug, kFile, "note " + id);
        if (t == 0) append_transcript(kSlug, kFile, "block " + std::to_string(i));
        if (t == 1) save_note_sections(note, json{{"Scratchpad", "save " + std::to_string(i)}});
      }
    });
  }
  for (auto& th : threads) th.join();

  std::set<std::string> in_inbox, in_note;
  for (const auto& item : parse_actions(detail::inbox_read_actions(inbox))) in_inbox.insert(item.text);
  ParsedNote n = disk();
  for (const auto& item : parse_actions(n.sections.at("Actions"))) in_note.insert(item.text);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) {
      const std::string id = std::to_string(t) + "-" + std::to_string(i);
      EXPECT_TRUE(in_inbox.count("inbox " + id)) << id;
      EXPECT_TRUE(in_note.count("note " + id)) << id;
    }
  // 6 × 20 = 120 inbox items, none lost or duplicated.
  EXPECT_EQ(in_inbox.size(), std::size_t{kThreads * kEach});
  // 120 appended items plus the original "existing" gives 121.
  EXPECT_EQ(in_note.size(), std::size_t{kThreads * kEach + 1});
  // Twenty blocks have nineteen gaps of two newlines each, so the count is 2 × 19 = 38.
  EXPECT_EQ(std::count(n.sections.at("Transcript").begin(), n.sections.at("Transcript").end(), '\n'),
            2 * (kEach - 1));  // every block, one empty line between each
  // Thread 1's saves run in order within that thread, so the last one, "save 19", is what remains.
  EXPECT_EQ(n.sections.at("Scratchpad"), "save " + std::to_string(kEach - 1));
  // No file with a .tmp extension is left in the notes folder once all writes finish.
  for (const auto& entry : fs::directory_iterator(conf / "notes"))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}
