/*
 * Settles at start-up which vault folder the process serves and where the browser UI files are,
 * and stores both in the process-wide values. The vault comes from MARQUILL_DIR, then the app
 * state's current_vault, then DEFAULT_VAULT. init_server sets DEFAULT_VAULT before calling
 * resolve_base_dir, which falls back to it.
 */
#include "server/startup.hpp"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/files.hpp"
#include "platform/text.hpp"
#include "server/app_state.hpp"
#include "server/process.hpp"
#include "server/resources.hpp"

namespace marquill {

fs::path resolve_base_dir() {
  std::string chosen;
  // An empty MARQUILL_DIR counts as unset.
  if (const char* env = std::getenv("MARQUILL_DIR"); env && *env) {
    chosen = env;
  } else {
    json state = read_app_state();
    auto it = state.find("current_vault");
    // A current_vault that is missing, not a string, or blank after trimming falls through to
    // DEFAULT_VAULT.
    if (it != state.end() && it->is_string()) chosen = trim(it->get<std::string>());
    if (chosen.empty()) chosen = DEFAULT_VAULT.string();
  }
  try {
    chosen = expand_user(chosen);
  } catch (...) {
    // an unknown ~user stays literal, as a relative folder name
  }
  return resolve_path(chosen);
}

fs::path find_static() {
  fs::path exe_dir = executable_path().parent_path();
  // The candidates are checked in order: the component's own static folder, the core-ui package
  // beside it, the installed resource folder, and two places relative to the executable.
  std::vector<fs::path> candidates = {
      component_dir() / "static",
      component_dir().parent_path() / "core-ui" / "static",
      resource_dir() / "static",
      exe_dir / "static",
      exe_dir.parent_path() / "share" / "marquill" / "static",
  };
  for (const auto& dir : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(dir / "index.html", ec)) return dir;
  }
  // If no candidate holds index.html, the first is used anyway; start-up continues, and
  // serve_static then answers 404 for every file.
  return candidates.front();
}

void init_server() {
  // This must run before resolve_base_dir, which reads it as the last fallback.
  DEFAULT_VAULT = home_dir() / "Documents" / "marquill";
  fs::path vault = resolve_base_dir();
  // This overload throws on failure, so start-up stops when the vault folder cannot be created.
  fs::create_directories(vault);
  set_vault(resolve_path(vault));
  STATIC_DIR = find_static();
  // An empty MARQUILL_HOST keeps 127.0.0.1.
  if (const char* host = std::getenv("MARQUILL_HOST"); host && *host) HOST = host;
  // The chat provider is probed here once its component exists; until then
  // chat is reported unavailable.
  CHAT_OK = false;
}

}  // namespace marquill
