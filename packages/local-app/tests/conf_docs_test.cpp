// BRIEF.md and DEBRIEF.md: which names reach a file, how a write normalises
// the text, and where the editor's stale check draws the line.
#include <gtest/gtest.h>

#include <string>

#include "agenda/conf_docs.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "server/process.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using marquill::testing::read_text;
using marquill::testing::TempDir;
using marquill::testing::write_text;

namespace {

const std::string kSlug = "2026-05-19-build-day";

// The vault is a subfolder of the temporary root, so tests can create folders beside it that lie
// outside the vault.
struct Docs : ::testing::Test {
  TempDir root;
  fs::path vault = root.path / "vault";
  fs::path conf = vault / kSlug;
  void SetUp() override {
    fs::create_directories(conf);
    set_vault(vault);
  }
};

}  // namespace

// Only BRIEF.md and DEBRIEF.md resolve to paths, inside the conference folder.
TEST_F(Docs, OnlyTheTwoDocumentsOfAnExistingConference) {
  EXPECT_EQ(conf_doc_path(kSlug, "BRIEF.md"), resolve_path(conf / "BRIEF.md"));
  EXPECT_EQ(conf_doc_path(kSlug, "DEBRIEF.md"), resolve_path(conf / "DEBRIEF.md"));

  fs::create_directories(root.path / "outside" / "2026-01-01-x");
  // The link's name is shaped like a conference slug, but its target lies outside the vault, so it
  // must still be refused.
  fs::create_directory_symlink(root.path / "outside" / "2026-01-01-x", vault / "2026-01-01-linked");
  struct Case {
    std::string slug, name;
  } refused[] = {
      {kSlug, "INBOX.md"},  {kSlug, "README.md"},      {kSlug, "brief.md"},           {kSlug, "../BRIEF.md"},
      {"2026-05-20-none", "BRIEF.md"}, {"build-day", "BRIEF.md"}, {kSlug + "/..", "BRIEF.md"},
      {"2026-01-01-linked", "BRIEF.md"},  // a conference folder leading out of the vault
  };
  // Every refused pair is refused by all four calls: no path, no text, mtime 0, and a ValueError
  // on write.
  for (const auto& c : refused) {
    EXPECT_FALSE(conf_doc_path(c.slug, c.name)) << c.slug << " " << c.name;
    EXPECT_FALSE(read_conf_doc(c.slug, c.name)) << c.slug << " " << c.name;
    EXPECT_EQ(conf_doc_mtime(c.slug, c.name), 0) << c.slug << " " << c.name;
    EXPECT_THROW(write_conf_doc(c.slug, c.name, "x"), ValueError) << c.slug << " " << c.name;
  }
}

// A missing document reads as "" with mtime 0. A write strips trailing whitespace but keeps
// leading spaces, and ends the file with exactly one newline, so no text at all becomes "\n".
TEST_F(Docs, WriteNormalisesTheEnd) {
  EXPECT_EQ(read_conf_doc(kSlug, "BRIEF.md"), "");
  EXPECT_EQ(conf_doc_mtime(kSlug, "BRIEF.md"), 0);

  EXPECT_EQ(write_conf_doc(kSlug, "BRIEF.md", "  # Plan\n\nsee talks  \n\n\t"), "Wrote BRIEF.md for " + kSlug + ".");
  EXPECT_EQ(read_text(conf / "BRIEF.md"), "  # Plan\n\nsee talks\n");
  EXPECT_DOUBLE_EQ(conf_doc_mtime(kSlug, "BRIEF.md"), file_mtime(conf / "BRIEF.md"));
  write_conf_doc(kSlug, "DEBRIEF.md", std::nullopt);
  EXPECT_EQ(read_conf_doc(kSlug, "DEBRIEF.md"), "\n");
}

// A document that does not exist accepts any sent time.
TEST_F(Docs, StaleCheckBoundaries) {
  // A document that does not exist yet accepts any time.
  ConfDocWrite first = write_conf_doc_if_current(kSlug, "BRIEF.md", "v1", 12345.0);
  ASSERT_FALSE(first.stale);
  EXPECT_DOUBLE_EQ(first.mtime, file_mtime(conf / "BRIEF.md"));

  // Offsets from the file's current time, or no time at all.
  struct Case {
    // Seconds added to the file's current mtime. Two microseconds either way counts as stale, half
    // a microsecond does not, and sending no time skips the check.
    std::optional<double> delta;
    bool stale;
  } cases[] = {
      {0.5, true}, {-0.5, true}, {2e-6, true}, {-2e-6, true},
      {5e-7, false}, {std::nullopt, false}, {0.0, false},
  };
  for (const auto& c : cases) {
    const double before = conf_doc_mtime(kSlug, "BRIEF.md");
    const std::string text = read_text(conf / "BRIEF.md");
    std::optional<double> sent;
    if (c.delta) sent = before + *c.delta;
    ConfDocWrite r = write_conf_doc_if_current(kSlug, "BRIEF.md", "next", sent);
    EXPECT_EQ(r.stale, c.stale) << c.delta.value_or(-1);
    // A stale write changes nothing and returns the file's current text and mtime, so the editor
    // can show what is really on disk.
    if (c.stale) {
      EXPECT_EQ(r.text, text);
      EXPECT_DOUBLE_EQ(r.mtime, before);
      EXPECT_EQ(read_text(conf / "BRIEF.md"), text);
    } else {
      EXPECT_EQ(read_text(conf / "BRIEF.md"), "next\n");
    }
  }
}
