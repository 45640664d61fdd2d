/*
 * Maintains the conference inbox. inbox_path resolves the file through conference_file, and
 * inbox_read_actions pulls the Actions section out with parse_note. action_line turns text into a
 * checkbox line, and add_inbox_items appends to the old section and rewrites the whole file.
 * append_inbox_action takes lock_path on the inbox around that read and rewrite.
 */
#include "agenda/inbox.hpp"

#include <system_error>

#include "agenda/conf_docs.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "vault/note_format.hpp"

namespace marquill {

std::optional<fs::path> inbox_path(const std::string& slug) { return detail::conference_file(slug, INBOX_NAME); }

namespace detail {

std::string inbox_read_actions(const fs::path& inbox) {
  std::error_code ec;
  // A missing file, or an error while checking for it, reads as an empty section; the first append
  // then creates the file.
  if (!fs::exists(inbox, ec)) return {};
  ParsedNote note = parse_note(read_file(inbox));
  auto it = note.sections.find("Actions");
  return it == note.sections.end() ? std::string() : it->second;
}

std::string action_line(std::string_view item) {
  std::string body = trim(item);
  if (body.empty() || starts_with(body, "- [")) return body;
  return "- [ ] " + body;
}

void add_inbox_items(const fs::path& inbox, const std::vector<std::string>& items) {
  std::string section = trim_right(inbox_read_actions(inbox));
  bool changed = false;
  for (const std::string& item : items) {
    std::string line = action_line(item);
    if (line.empty()) continue;
    // Trimming after each join keeps the section free of leading and trailing blank lines.
    section = section.empty() ? line : trim(section + "\n" + line);
    changed = true;
  }
  if (!changed) return;
  // A line that would read back as a note heading ("## Summary", ...) would
  // end the Actions section and drop the items after it on the next append.
  atomic_write(inbox, "# Inbox\n\n## Actions\n\n" + neutralize_canon_headings(section) + "\n");
}

}  // namespace detail

std::optional<fs::path> append_inbox_action(const std::string& slug, const std::string& item) {
  auto path = inbox_path(slug);
  if (!path) return std::nullopt;
  // A blank item returns the path without taking the lock or touching the file.
  if (trim(item).empty()) return path;
  auto lock = lock_path(*path);
  detail::add_inbox_items(*path, {item});
  return path;
}

}  // namespace marquill
