/*
 * Locates, reads and writes the app state file for each release channel. The channel comes from
 * MARQUILL_CHANNEL or the executable's path, and the folder from XDG_CONFIG_HOME or the home
 * folder. read_app_state and vault_recents turn unreadable content into an empty result instead of
 * failing.
 */
#include "server/app_state.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "server/resources.hpp"

namespace marquill {

fs::path home_dir() {
  // An empty HOME is treated like an unset one. When there is no password entry either, "/" is
  // used.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string expand_user(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  auto slash = path.find('/');
  // Example: "~/notes" gives an empty user and becomes home plus "/notes", while "~user/notes"
  // takes that user's home folder.
  std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
  if (user.empty()) return home_dir().string() + rest;
  const passwd* pw = ::getpwnam(user.c_str());
  if (!pw || !pw->pw_dir) throw ValueError("unknown user " + user);
  return std::string(pw->pw_dir) + rest;
}

std::string app_channel() {
  if (const char* env = std::getenv("MARQUILL_CHANNEL")) {
    // The value is trimmed and lower-cased, so " Dev " counts. Any other value falls through to
    // the path test.
    std::string v = ascii_lower(trim(env));
    if (v == "dev" || v == "prod") return v;
  }
  // The test is case-insensitive and runs over the whole executable path.
  if (ascii_lower(executable_path().string()).find("marquill dev") != std::string::npos) return "dev";
  return "prod";
}

fs::path app_state_path() {
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    config = xdg;
  else
    config = home_dir() / ".config";
  return config / "marquill" / app_channel() / "state.json";
}

json read_app_state() {
  try {
    json state = parse_json(read_file(app_state_path()));
    return state.is_object() ? state : json::object();
  } catch (...) {
    return json::object();
  }
}

void write_app_state(const json& state) {
  fs::path path = app_state_path();
  fs::create_directories(path.parent_path());
  atomic_write(path, dump_pretty(state));
}

std::vector<std::string> vault_recents() {
  std::vector<std::string> out;
  json state = read_app_state();
  auto it = state.find("recents");
  if (it == state.end() || !it->is_array()) return out;
  for (const auto& entry : *it)
    if (entry.is_string() && !entry.get<std::string>().empty()) out.push_back(entry.get<std::string>());
  return out;
}

}  // namespace marquill
