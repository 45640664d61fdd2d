/*
 * Writes note sections to disk while holding a per-path lock: read, parse, change, rebuild, then
 * atomic replace. apply_note_section sets any one canonical section. save_note_sections first
 * checks a request of editable sections, merges them over the existing ones and, when Human notes
 * changes, appends newly found links to Links. It reports the new modification time and the Links
 * body.
 */
#include "vault/note_write.hpp"

#include <map>
#include <stdexcept>

#include "platform/files.hpp"
#include "platform/text.hpp"
#include "vault/links.hpp"
#include "vault/note_format.hpp"

namespace marquill {

std::string apply_note_section(const fs::path& path, const std::string& name,
                               const std::optional<std::string>& text) {
  if (!is_canon_section(name)) throw std::invalid_argument("unknown note section: " + name);
  auto lock = lock_path(path);
  ParsedNote note = parse_note(read_file(path));
  // A null text empties the section. Headings inside the body are indented later by build_note.
  note.sections[name] = trim(text.value_or(""));
  atomic_write(path, build_note(note));
  return name + " section updated in " + path.filename().string() + ".";
}

NoteSave save_note_sections(const fs::path& path, const json& sections) {
  // Everything the request carries is checked before the note is touched.
  std::map<std::string, std::optional<std::string>> changes;
  if (!sections.is_null()) {
    if (!sections.is_object()) throw std::invalid_argument("sections must be an object");
    for (std::string_view name : EDITABLE) {
      auto it = sections.find(std::string(name));
      if (it == sections.end()) continue;
      std::optional<std::string> value;
      if (it->is_string()) {
        value = neutralize_canon_headings(it->get_ref<const std::string&>());
      } else if (json_truthy(*it)) {
        throw std::invalid_argument("section " + std::string(name) + " must be text or null");
      }
      changes.emplace(name, std::move(value));
    }
  }

  auto lock = lock_path(path);
  ParsedNote note = parse_note(read_file(path));
  // Sections the request does not name keep their stored bodies.
  std::map<std::string, std::optional<std::string>> merged(note.sections.begin(), note.sections.end());
  for (auto& [name, value] : changes) merged[name] = value;

  if (auto human = changes.find("Human notes"); human != changes.end()) {
    auto links = merged.find("Links");
    std::optional<std::string> current = links == merged.end() ? std::nullopt : links->second;
    // Human notes "see example.com" with an empty Links gives "- example.com". The harvest uses
    // the new Human notes even when Links was sent in the same request.
    merged["Links"] = merge_links_into_section(human->second.value_or(""), current);
  }

  Sections bodies;
  // Sections cleared with null become "" here, so they keep their heading with an empty body.
  for (const auto& [name, value] : merged) bodies[name] = value.value_or("");
  atomic_write(path, build_note(note.frontmatter, note.title, bodies));

  NoteSave result;
  result.mtime = file_mtime(path);
  // result.links stays unset when the note has no Links section and none was added.
  if (auto links = merged.find("Links"); links != merged.end()) result.links = links->second;
  return result;
}

}  // namespace marquill
