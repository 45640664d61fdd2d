#pragma once
// The agenda importer: the human-readable files of a conference folder
// (README.md, speakers.md) and the note each agenda row starts with.
#include <filesystem>

#include "platform/json.hpp"

namespace marquill {

namespace fs = std::filesystem;

// README.md in the conference folder: name, dates, venue, description,
// rooms and tracks, the programme day by day, sources. Rewritten every time.
void write_readme(const fs::path& conference_dir, const json& manifest);

// speakers.md in the conference folder: each speaker with role, company,
// bio, links and sessions. Rewritten every time.
void write_speakers(const fs::path& conference_dir, const json& manifest);

// Creates the event's note HHMM-ID.md in `notes_dir` and returns true; an
// existing note is left untouched and false returned. The new note holds
// only placeholders that do not count as notes: the seed markers, the
// description quoted in Summary and the event's links in Links.
bool write_note(const fs::path& notes_dir, const json& event, const json& manifest);

}  // namespace marquill
