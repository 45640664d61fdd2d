/*
 * Pins down the note file format. parse_note reads front matter, a "# " title and "## " sections.
 * build_note writes the front matter, the title and all nine canonical sections in a fixed order,
 * and a canonical file survives parse then build byte for byte. Parsing is lenient and never
 * fails. Building normalises what parsing cannot keep, such as stray text or repeated sections, so
 * a second rewrite changes nothing. Also covers heading-like body lines, stripping Private, and
 * reading checklist actions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault/actions.hpp"
#include "vault/note_format.hpp"

using namespace marquill;

namespace {

// A note in the written layout with every section filled.
const std::string kCanonical =
    "---\n"
    "title: Opening keynote\n"
    "time: 2026-05-12 09:40–10:20 (Europe/London)\n"
    "speakers: Ada, Grace\n"
    "---\n"
    "\n"
    "# Opening keynote\n"
    "\n## Human notes\n\nfirst line\n\n  indented, blank kept at end  \n"
    "\n## Summary\n\n> described\n"
    "\n## Research\n\n"
    "\n## AI notes\n\n"
    "\n## Transcript\n\nhello\n"
    "\n## Actions\n\n- [ ] mail Ada\n"
    "\n## Links\n\n- https://example.com\n"
    "\n## Scratchpad\n\n## Notes from the hallway\nchat\n"
    "\n## Private\n\n";

}  // namespace

// Bodies lose their outer line feeds but keep inner blank lines and outer spaces. The
// non-canonical "## " heading inside Scratchpad stays in that body rather than starting a section.
TEST(NoteFormat, CanonicalFileRoundTripsByteForByte) {
  ParsedNote note = parse_note(kCanonical);
  EXPECT_EQ(note.title, "Opening keynote");
  ASSERT_EQ(note.frontmatter.size(), 3u);
  EXPECT_EQ(note.frontmatter[1].first, "time");
  EXPECT_EQ(note.frontmatter[1].second, "2026-05-12 09:40–10:20 (Europe/London)");
  EXPECT_EQ(note.sections.at("Human notes"), "first line\n\n  indented, blank kept at end  ");
  EXPECT_EQ(note.sections.at("Scratchpad"), "## Notes from the hallway\nchat");
  EXPECT_EQ(note.sections.at("Research"), "");
  EXPECT_EQ(note.sections.size(), 9u);

  // The text must match exactly, so the layout is fixed: each section is a blank line, "## Name",
  // a blank line, then the body and a line feed when the body is non-empty.
  EXPECT_EQ(build_note(note), kCanonical);
  ParsedNote again = parse_note(build_note(note));
  EXPECT_EQ(again.frontmatter, note.frontmatter);
  EXPECT_EQ(again.title, note.title);
  EXPECT_EQ(again.sections, note.sections);
}

TEST(NoteFormat, BuildLayoutForEmptyNote) {
  // Even with nothing given, the empty front-matter fences, an empty "# " title and all nine
  // headings are written.
  EXPECT_EQ(build_note({}, "", {}),
            "---\n\n---\n\n# \n"
            "\n## Human notes\n\n\n## Summary\n\n\n## Research\n\n\n## AI notes\n\n"
            "\n## Transcript\n\n\n## Actions\n\n\n## Links\n\n\n## Scratchpad\n\n\n## Private\n\n");
  // Bodies lose their outer line feeds but keep outer blanks; unknown names are not written.
  std::string out = build_note({{"k", "v"}}, "T", {{"Summary", "\n\n  s  \n\n"}, {"Bogus", "x"}});
  EXPECT_NE(out.find("\n## Summary\n\n  s  \n\n## Research\n"), std::string::npos);
  EXPECT_EQ(out.find("Bogus"), std::string::npos);
}

TEST(NoteFormat, ParseRulesTable) {
  struct Case {
    const char* name;
    std::string text;
    FrontMatter fm;
    std::string title;
    Sections sections;
  };
  // Fences may be padded and end in CR. Keys and values are trimmed, lines without a colon are
  // skipped, and a value splits at its first colon only. A repeated key takes the later value at
  // the earlier key's position. An unclosed fence swallows the rest of the file. Headings match
  // exactly after trimming, so a lower-case or indented heading stays in the body, while CR
  // elsewhere is kept as text.
  const std::vector<Case> cases = {
      {"empty file", "", {}, "", {}},
      {"no front matter, title from first line", "\n\n# Hello \n## Summary\nS", {}, "Hello", {{"Summary", "S"}}},
      {"front matter with padded keys and values, duplicate keeps first position",
       " --- \r\n a : 1 \nb:2\nnocolon\na: 3:4\n---\n# T",
       {{"a", "3:4"}, {"b", "2"}},
       "T",
       {}},
      {"unclosed front matter swallows everything", "---\na: 1\n# T\n## Summary\nS", {{"a", "1"}}, "", {}},
      {"no title line: scanning continues from it", "---\n---\nintro\n## Summary\nS", {}, "", {{"Summary", "S"}}},
      {"'#' without blank is not a title", "#Title\n## Summary\nS", {}, "", {{"Summary", "S"}}},
      {"text above the first heading belongs nowhere", "# T\nstray\n## Links\nL", {}, "T", {{"Links", "L"}}},
      {"repeated heading keeps the last body", "# T\n## Summary\none\n## Summary\ntwo\n## Summary\n",
       {}, "T", {{"Summary", ""}}},
      {"heading names are trimmed and case-sensitive",
       "# T\n## Summary \r\nS\n## summary\nlower\n##  AI notes\nA",
       {},
       "T",
       {{"Summary", "S\n## summary\nlower"}, {"AI notes", "A"}}},
      {"heading must start the line", "# T\n## Links\n ## Summary\nx", {}, "T", {{"Links", " ## Summary\nx"}}},
      {"CR is ordinary body text", "# T\r\n## Transcript\r\nline\r\n", {}, "T", {{"Transcript", "line\r"}}},
      {"speakers list lines without colon are dropped",
       "---\nspeakers:\n  - Ada\n  - Grace\n---\n# T",
       {{"speakers", ""}},
       "T",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParsedNote note = parse_note(c.text);
    EXPECT_EQ(note.frontmatter, c.fm);
    EXPECT_EQ(note.title, c.title);
    EXPECT_EQ(note.sections, c.sections);
  }
}

TEST(NoteFormat, RewriteNormalisesWhatTheFormatCannotKeep) {
  const std::string messy =
      "---\ntitle: T\n---\n"  // no title line
      "above the headings\n"
      "## Summary\nfirst\n## Human notes\nmine\n## Summary\nsecond\n";
  // With no title line the title is empty. The stray text and the first of the two Summary bodies
  // are lost, and only the last Summary body survives.
  std::string out = build_note(parse_note(messy));
  EXPECT_NE(out.find("---\n\n# \n\n## Human notes\n\nmine\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("above the headings"), std::string::npos);
  EXPECT_EQ(out.find("first"), std::string::npos);
  EXPECT_NE(out.find("## Summary\n\nsecond\n"), std::string::npos);
  // A second rewrite changes nothing.
  EXPECT_EQ(build_note(parse_note(out)), out);
}

// A body line that trims to a canonical heading gets one leading space so it reads back as body. A
// non-canonical heading is left alone, since it cannot split a section.
TEST(NoteFormat, BodyLinesThatReadAsHeadingsAreIndentedSoNoSectionSplits) {
  Sections sections = {{"Human notes", "## Summary\nmine\n##   Research  \n## Talk notes"},
                       {"Summary", "agent summary"},
                       {"Research", "agent research"}};
  std::string out = build_note({}, "T", sections);
  ParsedNote back = parse_note(out);
  EXPECT_EQ(back.sections.at("Human notes"), " ## Summary\nmine\n ##   Research  \n## Talk notes");
  EXPECT_EQ(back.sections.at("Summary"), "agent summary");
  EXPECT_EQ(back.sections.at("Research"), "agent research");
  EXPECT_EQ(neutralize_canon_headings("a\n## Links"), "a\n ## Links");
  EXPECT_EQ(neutralize_canon_headings("## Linksy"), "## Linksy");
}

// (i * 131 + 7) % 256 walks every byte value 16 times over 4096 bytes, because 131 is odd and so
// coprime with 256. The length-17 string takes the literal plus its terminator, so it ends in
// three NUL bytes.
TEST(NoteFormat, ParseNeverFailsOnArbitraryBytes) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
  for (const std::string& text :
       {bytes, std::string("---"), std::string("\n"), std::string("---\n---"), std::string("\xff\xfe## Summary"),
        std::string("# \n## Private\n\0\0", 17), std::string(3, '\0')}) {
    ParsedNote note = parse_note(text);
    // Whatever the input, a rebuilt note parses back to the same record
    // (with every section present).
    ParsedNote again = parse_note(build_note(note));
    EXPECT_EQ(again.frontmatter, note.frontmatter);
    EXPECT_EQ(again.title, note.title);
    // Sections absent from the first parse come back present and empty, because build writes every
    // canonical section.
    for (std::string_view name : CANON_SECTIONS) {
      auto it = note.sections.find(std::string(name));
      EXPECT_EQ(again.sections.at(std::string(name)), it == note.sections.end() ? "" : it->second);
    }
  }
}

TEST(NoteFormat, StripPrivate) {
  // Without a Private section, or with an already empty one, the text comes back untouched even
  // though it is not in the written layout.
  const std::string no_private = "# T\n## Summary\nS\n";  // not canonical layout
  EXPECT_EQ(strip_private(no_private), no_private);
  const std::string empty_private = "# T\n## Private\n\n\n";
  EXPECT_EQ(strip_private(empty_private), empty_private);
  std::string stripped = strip_private("# T\n## Summary\nS\n## Private\nciphertext==\n");
  EXPECT_EQ(stripped.find("ciphertext"), std::string::npos);
  // The Private content goes but its heading stays, followed by one blank line, and the other
  // sections still parse.
  EXPECT_TRUE(stripped.ends_with("## Private\n\n"));
  EXPECT_EQ(parse_note(stripped).sections.at("Summary"), "S");
}

// An action needs a "-" or "*" bullet (indent allowed), a space or tab, a box holding a space, x
// or X, another blank, and some text. Trailing spaces and CR are trimmed, and x in either case
// means done. A "+" bullet, a numbered item, y in the box, a missing blank, a box in mid-line, or
// a box followed only by spaces are all rejected.
TEST(Actions, ParseActionsTable) {
  const std::string text =
      "- [ ] mail Ada  \n"
      "  * [x] booked\n"
      "-\t[X]\tdone tab\n"
      "- [ ]   \n"        // placeholder
      "- [ ]\n"           // no blank after the box
      "-[ ] no blank\n"   // no blank after the bullet
      "+ [ ] plus\n"
      "- [y] other\n"
      "1. [ ] numbered\n"
      "- [ ] crlf\r\n"
      "text - [ ] inline\n";
  const std::vector<ActionItem> expected = {
      {"mail Ada", false}, {"booked", true}, {"done tab", true}, {"crlf", false}};
  EXPECT_EQ(parse_actions(text), expected);
  EXPECT_TRUE(parse_actions("").empty());
}
