/*
 * Decides whether a note holds anything beyond what was written when it was created. has_content
 * parses the file and asks section_has_real_content about every section except Links. That check
 * skips blank lines, seed-marker lines and Summary quote lines, and for Actions it requires a
 * parsed action item.
 */
#include "vault/note_content.hpp"

#include <algorithm>

#include "platform/files.hpp"
#include "platform/text.hpp"
#include "vault/actions.hpp"
#include "vault/note_format.hpp"

namespace marquill {

namespace detail {

bool section_has_real_content(std::string_view name, std::string_view body) {
  if (trim(body).empty()) return false;
  // An Actions body holding only empty "- [ ]" boxes therefore counts as empty.
  if (name == "Actions") return !parse_actions(body).empty();
  for (const std::string& raw : split(body, '\n')) {
    const std::string line = trim(raw);
    if (line.empty()) continue;
    if (std::any_of(SEED_MARKERS.begin(), SEED_MARKERS.end(),
                    [&](std::string_view marker) { return line.find(marker) != std::string::npos; }))
      continue;
    if (name == "Summary" && starts_with(line, ">")) continue;
    return true;
  }
  return false;
}

}  // namespace detail

bool has_content(const std::filesystem::path& note) {
  const ParsedNote parsed = parse_note(read_file(note));
  for (const auto& [name, body] : parsed.sections)
    if (name != "Links" && detail::section_has_real_content(name, body)) return true;
  return false;
}

}  // namespace marquill
