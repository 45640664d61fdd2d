#pragma once
// GET /api/note, PUT /api/note and GET /api/files.
#include "http/request.hpp"

namespace marquill {

// The parsed note: frontmatter, title, all nine sections, mtime; 404 when
// note_path refuses slug and file.
Response get_note(const Request& req);

// Saves the editable sections of {"sections": {...}}; answers ok, mtime and
// the Links body. A malformed body throws before anything is written.
Response put_note(const Request& req);

// The note's attachment list; 404 when note_path refuses slug and file.
Response get_files(const Request& req);

}  // namespace marquill
