/*
 * Two read-modify-write appends on a session note. Each resolves the path with note_path and
 * returns early on empty input before locking. Under lock_path it then re-parses the file, extends
 * one section and writes the rebuilt note with atomic_write.
 */
#include "agenda/note_appends.hpp"

#include "agenda/inbox.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "vault/note_format.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

// A front-matter value is one line: a line break in it would start new
// entries (or close the block) on the next read.
std::string one_line(std::string_view value) {
  std::string out(value);
  // Each CR and LF becomes its own blank rather than being collapsed, so "a\r\nb" becomes "a  b"
  // with two blanks.
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return trim(out);
}

std::string section_of(const ParsedNote& note, const std::string& name) {
  auto it = note.sections.find(name);
  return it == note.sections.end() ? std::string() : it->second;
}

}  // namespace

std::optional<fs::path> append_transcript(const std::string& slug, const std::string& file, const std::string& text,
                                          const std::string& recording, const std::string& source) {
  auto path = note_path(slug, file);
  if (!path) return std::nullopt;
  const std::string body = trim(text);
  if (body.empty()) return path;

  auto lock = lock_path(*path);
  ParsedNote note = parse_note(read_file(*path));
  // Transcript blocks are separated by one empty line; the first block is stored on its own.
  const std::string existing = trim_right(section_of(note, "Transcript"));
  note.sections["Transcript"] = existing.empty() ? body : trim(existing + "\n\n" + body);
  // Values that flatten to empty leave the existing front-matter entry unchanged.
  if (!one_line(recording).empty()) front_matter_set(note.frontmatter, "recording", one_line(recording));
  if (!one_line(source).empty()) front_matter_set(note.frontmatter, "transcript", one_line(source));
  atomic_write(*path, build_note(note));
  return path;
}

std::optional<fs::path> append_session_action(const std::string& slug, const std::string& file,
                                              const std::string& item) {
  auto path = note_path(slug, file);
  if (!path) return std::nullopt;
  // Uses the same checkbox rule as the inbox, so note actions and inbox actions share one line
  // format.
  const std::string line = detail::action_line(item);
  if (line.empty()) return path;

  auto lock = lock_path(*path);
  ParsedNote note = parse_note(read_file(*path));
  const std::string existing = trim_right(section_of(note, "Actions"));
  // Actions are joined with a single line break so they stay one tight list.
  note.sections["Actions"] = existing.empty() ? line : trim(existing + "\n" + line);
  atomic_write(*path, build_note(note));
  return path;
}

}  // namespace marquill
