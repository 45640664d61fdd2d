#pragma once
// First-run seeding: an empty vault gets the starter conference.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/json.hpp"

namespace marquill {

namespace fs = std::filesystem;

// Creates a conference from a manifest and returns its result message.
using CreateConference = std::function<std::string(const json& manifest)>;

// tools/starter-agenda.json in the application's resources.
fs::path starter_agenda_path();

// Creates the vault folder if needed; when it holds no entry whose name
// does not begin with ".", creates the starter conference through `create`
// and returns true. Failures (a missing or broken starter agenda, a
// manifest `create` refuses) propagate.
bool seed_first_run(const fs::path& vault, const CreateConference& create);

// MARQUILL_SEED_STARTER "1" seeds, "0" never does, anything else seeds only
// in the installed layout. Seeds BASE_DIR through `create`.
bool seed_starter_vault(const CreateConference& create);

}  // namespace marquill
