/*
 * Tests the vault path layer against real folders and symbolic links in temporary directories:
 * path resolution through links, whole-component containment checks, the name patterns for
 * conferences, notes and artifacts, and the lookups built on them. The Vault fixture creates one
 * conference with two notes and a folder outside the vault, then calls set_vault so the library
 * resolves slugs there. Most lookups answer empty or null, rather than throwing, when a slug, name
 * or link fails a check; the tests pin down which links, folders and references pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.hpp"
#include "server/process.hpp"
#include "support/server_process.hpp"
#include "vault/files_payload.hpp"
#include "vault/paths.hpp"

using namespace marquill;
using marquill::testing::TempDir;
using marquill::testing::write_text;

namespace {

const std::string kSlug = "2026-05-12-harbour-summit";

// A vault with one conference and a folder outside the vault for links.
struct Vault : ::testing::Test {
  // root holds both vault and outside, so links can point from inside the vault to a sibling
  // folder in the same temporary tree.
  TempDir root;
  fs::path vault = root.path / "vault";
  fs::path outside = root.path / "outside";
  fs::path conf = vault / kSlug;
  fs::path notes = conf / "notes";

  void SetUp() override {
    write_text(notes / "0940-opening-keynote.md", "# Keynote\n");
    write_text(notes / "1100-panel.md", "# Panel\n");
    write_text(outside / "elsewhere.md", "# Outside\n");
    set_vault(vault);
  }
};

}  // namespace

// resolve_path follows each link where it occurs and applies .. after the target, returns a path
// for dangling links and missing parts, and does not throw on a link cycle.
TEST(ResolvePath, FollowsLinksIncludingDanglingOnes) {
  TempDir t;
  fs::create_directories(t.path / "in" / "sub");
  fs::create_directory_symlink(t.path / "in" / "sub", t.path / "link");
  fs::create_symlink("../../outside/missing.txt", t.path / "in" / "sub" / "dangling");
  fs::create_symlink("loop2", t.path / "loop1");
  fs::create_symlink("loop1", t.path / "loop2");

  EXPECT_EQ(resolve_path(t.path / "link" / "file"), t.path / "in" / "sub" / "file");
  EXPECT_EQ(resolve_path(t.path / "link" / ".." / "x"), t.path / "in" / "x");  // ".." after the link's target
  EXPECT_EQ(resolve_path(t.path / "in" / "sub" / "dangling"), t.path / "outside" / "missing.txt");
  // Missing components are handled by name only: no/such/../tail becomes no/tail.
  EXPECT_EQ(resolve_path(t.path / "no" / "such" / ".." / "tail"), t.path / "no" / "tail");
  // loop1 and loop2 point at each other; the call must still return.
  EXPECT_NO_THROW(resolve_path(t.path / "loop1" / "x"));
}

// Containment compares whole path components, so /a/bc is not inside /a/b, and a trailing slash on
// either side makes no difference.
TEST(ResolvePath, ContainmentIsByWholeComponents) {
  struct Case {
    const char* inner;
    const char* outer;
    bool strictly;
    bool or_same;
  };
  for (const Case& c : std::vector<Case>{{"/a/b/c", "/a/b", true, true},
                                         {"/a/b", "/a/b", false, true},
                                         {"/a/b/", "/a/b", false, true},
                                         {"/a/b", "/a/b/", false, true},
                                         {"/a/bc", "/a/b", false, false},
                                         {"/a", "/a/b", false, false},
                                         {"/x/b/c", "/a/b", false, false}}) {
    SCOPED_TRACE(std::string(c.inner) + " in " + c.outer);
    EXPECT_EQ(is_strictly_inside(c.inner, c.outer), c.strictly);
    EXPECT_EQ(is_inside_or_same(c.inner, c.outer), c.or_same);
  }
}

// search must fail on any trailing text, even a single newline, so each pattern covers the whole
// name; CONF_RE wants a date with two-digit month and day and a lower-case slug, NOTE_RE four
// digits, a lower-case id and .md, and ARTIFACT_RE refuses slashes and leading dots, with the
// length limit between 81 and 82 characters.
TEST(Patterns, NamePatternsTable) {
  struct Case {
    const Regex& re;
    std::string name;
    bool ok;
  };
  const std::vector<Case> cases = {
      {CONF_RE, kSlug, true},
      {CONF_RE, "2026-05-12-", false},
      {CONF_RE, "2026-05-12-Harbour", false},
      {CONF_RE, "2026-05-12-a/b", false},
      {CONF_RE, "2026-05-12-a\n", false},
      {CONF_RE, "2026-5-12-a", false},
      {CONF_RE, ".2026-05-12-a", false},
      {NOTE_RE, "0940-opening-keynote.md", true},
      {NOTE_RE, "../agenda.json", false},
      {NOTE_RE, "0940-a.md.bak", false},
      {NOTE_RE, "0940-a.md\n", false},
      {NOTE_RE, "940-a.md", false},
      {NOTE_RE, "0940-A.md", false},
      {ARTIFACT_RE, "report.md", true},
      {ARTIFACT_RE, "R_1-x.v2.txt", true},
      {ARTIFACT_RE, ".hidden", false},
      {ARTIFACT_RE, "a/b", false},
      {ARTIFACT_RE, std::string(81, 'a'), true},
      {ARTIFACT_RE, std::string(82, 'a'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.re.search(c.name), c.ok);
  }
}

TEST(Patterns, NoteFileForRow) {
  // The note name is HHMM from the start time plus the row id, e.g. T09:40 and opening-keynote
  // give 0940-opening-keynote.md.
  EXPECT_EQ(note_file_for_row(json{{"start", "2026-05-12T09:40:00+01:00"}, {"id", "opening-keynote"}}),
            "0940-opening-keynote.md");
  // The two-argument form takes the start text and id; with a space before the time the same
  // slices give 1405.
  EXPECT_EQ(note_file_for_row("2026-05-12 14:05", "panel"), "1405-panel.md");
  EXPECT_EQ(note_file_for_row("2026-05-12", "x"), "-x.md");  // short start: empty slices, no failure
  // Images are judged by extension regardless of case; a name ending in .tmp, or one that is only
  // the extension word, does not count.
  EXPECT_TRUE(is_image_name("Photo.PNG"));
  EXPECT_FALSE(is_image_name("photo.png.tmp"));
  EXPECT_FALSE(is_image_name("png"));
}

TEST_F(Vault, ConfDirsAndLoadAgenda) {
  // Only directories matching CONF_RE are listed, so the plain-named folder, the dot folder and
  // the file are skipped, while a link to a folder outside the vault is listed.
  fs::create_directories(vault / "2025-01-01-old");
  fs::create_directories(vault / "2027-01-01-later");
  fs::create_directories(vault / "not-a-conference");
  fs::create_directories(vault / ".marquill");
  write_text(vault / "2028-01-01-a-file", "x");
  fs::create_directories(outside / "linked-conf");
  write_text(outside / "linked-conf" / "agenda.json", R"({"name": "Linked"})");
  fs::create_directory_symlink(outside / "linked-conf", vault / "2026-01-01-linked");

  std::vector<std::string> names;
  for (const auto& p : conf_dirs()) names.push_back(p.filename().string());
  // Slugs come newest first, in descending name order.
  EXPECT_EQ(names, (std::vector<std::string>{"2027-01-01-later", kSlug, "2026-01-01-linked", "2025-01-01-old"}));

  EXPECT_EQ(load_agenda("2026-01-01-linked"), (json{{"name", "Linked"}}));
  // A missing agenda, missing folder or bad slug gives null, malformed JSON throws parse_error,
  // and any valid JSON, even an array, is returned as it stands.
  EXPECT_TRUE(load_agenda("2025-01-01-old").is_null());      // no agenda.json
  EXPECT_TRUE(load_agenda("2029-01-01-missing").is_null());  // no folder
  EXPECT_TRUE(load_agenda("../vault").is_null());            // bad slug
  write_text(conf / "agenda.json", "[1, 2]");
  EXPECT_EQ(load_agenda(kSlug), json::array({1, 2}));
  write_text(conf / "agenda.json", "{broken");
  EXPECT_THROW(load_agenda(kSlug), json::parse_error);

  // A conference linked from outside lists and loads, but none of its notes pass.
  write_text(outside / "linked-conf" / "notes" / "0900-x.md", "# x\n");
  EXPECT_FALSE(note_path("2026-01-01-linked", "0900-x.md"));
}

TEST_F(Vault, NotePathChecks) {
  // note_path gives the note's resolved path, or an empty result when the name fails NOTE_RE, the
  // file is absent, the slug is not a plain conference name, or the resolved path leaves the
  // vault.
  EXPECT_EQ(note_path(kSlug, "0940-opening-keynote.md"), notes / "0940-opening-keynote.md");
  EXPECT_FALSE(note_path(kSlug, "0941-missing.md"));
  EXPECT_FALSE(note_path(kSlug, "../agenda.json"));
  EXPECT_FALSE(note_path("2026-05-12-harbour-summit/notes", "0940-opening-keynote.md"));
  EXPECT_FALSE(note_path("", "0940-opening-keynote.md"));

  // Symbolic-link notes: inside the vault accepted (resolved), outside refused, dangling refused.
  write_text(vault / "shared" / "talk.md", "# Shared\n");
  fs::create_symlink(vault / "shared" / "talk.md", notes / "1200-inside.md");
  fs::create_symlink(outside / "elsewhere.md", notes / "1300-outside.md");
  fs::create_symlink("../../../outside/nothing.md", notes / "1400-dangling.md");
  // A note link to another place inside the vault is returned as its target, not as the link path.
  EXPECT_EQ(note_path(kSlug, "1200-inside.md"), vault / "shared" / "talk.md");
  EXPECT_FALSE(note_path(kSlug, "1300-outside.md"));
  EXPECT_FALSE(note_path(kSlug, "1400-dangling.md"));

  // A notes folder linked outside the vault refuses every note in it.
  fs::create_directories(vault / "2026-06-01-linked-notes");
  fs::create_directory_symlink(outside, vault / "2026-06-01-linked-notes" / "notes");
  write_text(outside / "0800-a.md", "# a\n");
  // The note file itself is ordinary, but the notes folder resolves outside the vault, so the
  // containment check refuses it.
  EXPECT_FALSE(note_path("2026-06-01-linked-notes", "0800-a.md"));

  // A folder named like a note exists and passes (reading it fails later).
  fs::create_directories(notes / "1500-folder.md");
  EXPECT_TRUE(note_path(kSlug, "1500-folder.md"));
}

TEST_F(Vault, ResolveNoteFileTable) {
  // A second note at 09:40 makes a bare time reference ambiguous.
  write_text(notes / "0940-coffee.md", "# Coffee\n");  // second note at 09:40
  write_text(notes / "README.txt", "x");
  struct Case {
    std::string reference;
    std::optional<std::string> expected;
  };
  // References are trimmed, may carry folder prefixes with / or \, may omit .md and match without
  // regard to case; a whole stem, time or id selects a note when exactly one matches, and
  // ambiguity, no match, an empty reference or a non-note file give nullopt.
  const std::vector<Case> cases = {
      {"0940-opening-keynote", "0940-opening-keynote.md"},
      {"  0940-opening-keynote.md ", "0940-opening-keynote.md"},
      {kSlug + "/0940-Opening-Keynote.md", "0940-opening-keynote.md"},
      {"notes\\0940-opening-keynote.md", "0940-opening-keynote.md"},
      {"a/b/c/opening-keynote", "0940-opening-keynote.md"},
      {"1100", "1100-panel.md"},
      {"panel", "1100-panel.md"},
      {"0940", std::nullopt},  // two notes at 09:40
      {"keynote", std::nullopt},
      {"", std::nullopt},
      {"notes/", std::nullopt},
      {"README", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(resolve_note_file(kSlug, c.reference), c.expected);
  }
  // A slug failing the pattern, or a conference with no folder, also gives nullopt.
  EXPECT_EQ(resolve_note_file("bad-slug", "panel"), std::nullopt);
  EXPECT_EQ(resolve_note_file("2030-01-01-none", "panel"), std::nullopt);

  // An exact stem wins over partial matches: a note whose id is "1100".
  write_text(notes / "0800-1100.md", "# odd\n");
  EXPECT_EQ(resolve_note_file(kSlug, "1100"), std::nullopt);
  write_text(notes / "1100.md", "# exact\n");
  EXPECT_EQ(resolve_note_file(kSlug, "1100"), "1100.md");
}

TEST_F(Vault, ResolveReadTarget) {
  write_text(conf / "agenda.json", R"({"name": "Harbour"})");
  fs::create_directories(vault / "2026-02-02-empty");
  write_text(vault / "2026-02-02-empty" / "agenda.json", "{}");

  auto check = [](const ReadTarget& r, std::optional<std::string> slug, std::optional<std::string> error) {
    EXPECT_EQ(r.slug, slug);
    EXPECT_EQ(r.error, error);
  };
  // The second argument, trimmed, overrides the first; a blank pair gives an empty slug and no
  // error, while a folder whose agenda.json is an empty object is refused with the same message as
  // an unknown slug.
  check(resolve_read_target("", "  "), "", std::nullopt);
  check(resolve_read_target(kSlug, ""), kSlug, std::nullopt);
  check(resolve_read_target("", " " + kSlug + " "), kSlug, std::nullopt);
  check(resolve_read_target(kSlug, " 2026-02-02-empty "), std::nullopt,
        "No such conference: 2026-02-02-empty. Call list_conferences for valid slugs.");
  check(resolve_read_target(kSlug, "nope"), std::nullopt,
        "No such conference: nope. Call list_conferences for valid slugs.");
}

TEST_F(Vault, AgentArtifactPath) {
  // Without a slug the artifact goes under the vault's .marquill/agent folder, with one under that
  // conference's .marquill/sources; the name is trimmed and must pass ARTIFACT_RE.
  EXPECT_EQ(agent_artifact_path(" report.md "), vault / ".marquill" / "agent" / "report.md");
  EXPECT_EQ(agent_artifact_path("report.md", kSlug), conf / ".marquill" / "sources" / "report.md");
  for (const std::string& bad : {std::string("../x"), std::string(".hidden"), std::string(82, 'a'), std::string(""),
                                 std::string("a/b"), std::string("..")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(agent_artifact_path(bad));
  }
  // A slug for a conference with no folder, or one not matching the pattern, gives an empty
  // result.
  EXPECT_FALSE(agent_artifact_path("report.md", "2030-01-01-missing"));
  EXPECT_FALSE(agent_artifact_path("report.md", "../" + kSlug));

  // A file in the workspace that links out of it is refused, dangling or not.
  fs::create_directories(vault / ".marquill" / "agent");
  // A name that already exists as a link leading outside the vault is refused, whether the target
  // exists or not.
  fs::create_symlink(outside / "elsewhere.md", vault / ".marquill" / "agent" / "out.md");
  fs::create_symlink(outside / "not-yet.md", vault / ".marquill" / "agent" / "dangling.md");
  EXPECT_FALSE(agent_artifact_path("out.md"));
  EXPECT_FALSE(agent_artifact_path("dangling.md"));
}

TEST_F(Vault, FilesPayloadListsAttachments) {
  // An existing note with no assets folder still gets a payload naming that folder with an empty
  // list; a missing or invalid note gives null.
  EXPECT_EQ(files_payload(kSlug, "0940-opening-keynote.md"),
            (json{{"dir", "notes/assets/0940-opening-keynote/"}, {"files", json::array()}}));
  EXPECT_TRUE(files_payload(kSlug, "0000-missing.md").is_null());
  EXPECT_TRUE(files_payload(kSlug, "../agenda.json").is_null());

  // Of these, README.txt, the .tmp partial and the subfolder are left out, while the link to a
  // file outside the vault is listed.
  fs::path assets = notes / "assets" / "1100-panel";
  write_text(assets / "a.png", "aa");
  write_text(assets / "B.png", "b");
  write_text(assets / "Photo.PNG", "ppp");
  write_text(assets / "README.txt", "readme");
  write_text(assets / "photo.png.tmp", "partial");
  write_text(assets / "my slide.pdf", "1234");
  write_text(assets / "sub" / "nested.png", "n");
  write_text(outside / "linked.jpg", "12345");
  fs::create_symlink(outside / "linked.jpg", assets / "linked.jpg");

  json payload = files_payload(kSlug, "1100-panel.md");
  EXPECT_EQ(payload["dir"], "notes/assets/1100-panel/");
  std::vector<std::string> names;
  for (const auto& f : payload["files"]) names.push_back(f["name"]);
  // Names sort by byte value, so upper-case B and P come before a.
  EXPECT_EQ(names, (std::vector<std::string>{"B.png", "Photo.PNG", "a.png", "linked.jpg", "my slide.pdf"}));
  // Each entry has name, byte size, image flag, path relative to the notes folder and an /assets
  // URL whose path is percent-encoded, / as %2F and the space as %20.
  EXPECT_EQ(payload["files"][1],
            (json{{"name", "Photo.PNG"},
                  {"size", 3},
                  {"is_image", true},
                  {"rel", "assets/1100-panel/Photo.PNG"},
                  {"url", "/assets?slug=2026-05-12-harbour-summit&path=assets%2F1100-panel%2FPhoto.PNG"}}));
  // The size is that of the link's target, 5 bytes.
  EXPECT_EQ(payload["files"][3]["size"], 5);
  EXPECT_EQ(payload["files"][4]["is_image"], false);
  EXPECT_EQ(payload["files"][4]["url"],
            "/assets?slug=2026-05-12-harbour-summit&path=assets%2F1100-panel%2Fmy%20slide.pdf");
}
