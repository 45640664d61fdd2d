#pragma once
// The note file: front matter, a title and nine fixed sections, each owned by
// one kind of writer (the user, the agents, the server's appends).
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marquill {

// The sections of a note, in the order every rewrite puts them.
inline constexpr std::array<std::string_view, 9> CANON_SECTIONS = {
    "Human notes", "Summary", "Research", "AI notes", "Transcript",
    "Actions",     "Links",   "Scratchpad", "Private"};

// The sections a save from the user interface may change; the other three
// (Summary, Research, AI notes) belong to the agents.
inline constexpr std::array<std::string_view, 6> EDITABLE = {
    "Human notes", "Transcript", "Actions", "Links", "Scratchpad", "Private"};

// Encrypted in the browser; opaque to the server and hidden from agents.
inline constexpr std::string_view PRIVATE_SECTION = "Private";

bool is_canon_section(std::string_view name);
bool is_editable_section(std::string_view name);

// Front-matter entries in order of first appearance.
using FrontMatter = std::vector<std::pair<std::string, std::string>>;
// Section name to body; holds only the sections a file actually has.
using Sections = std::map<std::string, std::string>;

struct ParsedNote {
  FrontMatter frontmatter;
  std::string title;
  Sections sections;
};

// The value of a front-matter key, or nullptr.
const std::string* front_matter_get(const FrontMatter& fm, std::string_view key);
// Replaces the value of `key` in place, or appends the entry.
void front_matter_set(FrontMatter& fm, const std::string& key, const std::string& value);

// Reads any text (any bytes) into front matter, title and sections; never fails.
ParsedNote parse_note(std::string_view text);

// Writes the canonical layout: all nine headings in order, absent sections
// empty. A body line that would read back as a canonical heading ("## " and
// a section name) is written with one leading space, so a body can never
// split the note on the next read.
std::string build_note(const FrontMatter& frontmatter, const std::string& title, const Sections& sections);
inline std::string build_note(const ParsedNote& note) {
  return build_note(note.frontmatter, note.title, note.sections);
}

// Whether a line would open a section when the note is read back.
bool is_canon_heading_line(std::string_view line);
// The body with every such line indented by one space.
std::string neutralize_canon_headings(std::string_view body);

// The note text with the Private section emptied; returned byte for byte
// when that section is absent or already empty.
std::string strip_private(std::string_view text);

}  // namespace marquill
