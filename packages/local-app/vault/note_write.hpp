#pragma once
// The two ways a note is rewritten: one section by an agent, the editable
// sections by a save from the user interface. Both hold lock_path(note)
// around re-read, merge and atomic_write, so overlapping writers of one note
// never drop each other's change.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/json.hpp"

namespace marquill {

namespace fs = std::filesystem;

// Sets section `name` (a canonical name) to `text` trimmed at both ends
// (nullopt counts as empty), keeps everything else as it is on disk, and
// returns "<name> section updated in <file name>.".
std::string apply_note_section(const fs::path& path, const std::string& name,
                               const std::optional<std::string>& text);

struct NoteSave {
  double mtime = 0;                  // of the file as written
  std::optional<std::string> links;  // Links body as written; null when set to null or absent
};

// A save from the user interface. `sections` maps section names to text or
// null (null, or any empty JSON value, empties the section); only EDITABLE
// names are applied, every other section, the front matter and the title
// come from disk. When "Human notes" is named, its links are merged into
// Links. Throws std::invalid_argument, before writing anything, when
// `sections` is not an object (null counts as empty) or an editable value
// is neither text nor empty.
NoteSave save_note_sections(const fs::path& path, const json& sections);

}  // namespace marquill
