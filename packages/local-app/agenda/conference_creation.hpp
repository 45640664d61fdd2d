#pragma once
// Turning a validated agenda manifest into a conference folder of the vault,
// the dry run before it, and the decoding of agenda request bodies.
#include <string>

#include "platform/json.hpp"

namespace marquill {

// Validates, then writes <vault>/<slug>/: agenda.json (replaced), README.md
// and speakers.md, a note per notable event when it has none yet, and each
// note's drop folder with its README.txt notice. Returns
// "Imported '{name}' -> {slug}/ ({created} session notes, {preserved} preserved)."
// Throws ValueError with the validation errors joined by "; ".
std::string create_conference(const json& agenda_obj);

// {ok, schema_version, manifest, errors, warnings, summary}; the summary
// gains notable_count when the manifest is not empty. Writes nothing.
json conference_preview(const json& agenda_obj);

// The manifest a request body carries: its `agenda` (when present, even if
// null), else its `manifest`, else the body itself; a text is parsed as
// JSON. Throws ValueError "agenda must be a JSON object" for anything else,
// or with the parser's description of a syntax error.
json parse_agenda_payload(const json& body);

// The drop-folder notice README.txt of an event's note.
std::string drop_folder_notice(const std::string& title);

}  // namespace marquill
