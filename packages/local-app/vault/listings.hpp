#pragma once
// The conference list and the single-conference programme the user
// interface shows, computed afresh from the vault on every call.
#include <string>

#include "platform/json.hpp"

namespace marquill {

// "{name} ({role}, {company})", "{name} ({role})" or "{name}"; the role falls
// back to `title`, the name to the id; a speaker not in `speakers` is its id.
std::string speaker_label(const std::string& speaker_id, const json& speakers);

// One entry per conference folder with a non-empty agenda, latest first:
// slug, name, date, tagline, venue, sessions, with_notes. A malformed agenda
// anywhere (or one whose schedule offset is invalid) throws.
json conferences_payload();

// The programme of one conference with displayed (offset) times, or null for
// an unknown slug, a missing or empty agenda. A malformed agenda throws.
json conference_payload(const std::string& slug);

}  // namespace marquill
