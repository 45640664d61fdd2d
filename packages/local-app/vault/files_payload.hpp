#pragma once
// The attachment list of one note (GET /api/files).
#include <string>

#include "platform/json.hpp"

namespace marquill {

// {"dir": "notes/assets/<stem>/", "files": [{name, size, is_image, rel, url}]},
// or null when the note does not pass note_path. Lists the regular files of
// the note's attachment folder by name, leaving out README.txt and *.tmp.
json files_payload(const std::string& slug, const std::string& file);

}  // namespace marquill
