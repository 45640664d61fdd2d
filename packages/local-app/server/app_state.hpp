#pragma once
// The app state file: one JSON object per release channel, outside the
// vault, remembering the chosen vault and the recently chosen ones.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace marquill {

namespace fs = std::filesystem;

// "dev" or "prod", computed afresh at each call.
std::string app_channel();
// $XDG_CONFIG_HOME/marquill/<channel>/state.json (default ~/.config).
fs::path app_state_path();
// The stored object; anything unreadable or not an object gives {}.
json read_app_state();
// Writes the whole object (2-space JSON, no final newline), creating folders.
void write_app_state(const json& state);
// The stored `recents` entries that are non-empty strings, in stored order.
std::vector<std::string> vault_recents();
// The user's home folder ($HOME, else the password database).
fs::path home_dir();
// Expands a leading "~" or "~user"; throws ValueError when the user is unknown.
std::string expand_user(const std::string& path);

}  // namespace marquill
