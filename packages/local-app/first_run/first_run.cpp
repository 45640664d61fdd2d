/*
 * Seeds a starter conference into an empty vault. seed_starter_vault reads MARQUILL_SEED_STARTER
 * and is_packaged to decide. seed_first_run checks the folder and passes the parsed starter agenda
 * to the create callback.
 */
#include "first_run/first_run.hpp"

#include <cstdlib>

#include "platform/files.hpp"
#include "server/process.hpp"
#include "server/resources.hpp"

namespace marquill {

fs::path starter_agenda_path() { return tools_dir() / "starter-agenda.json"; }

bool seed_first_run(const fs::path& vault, const CreateConference& create) {
  fs::create_directories(vault);
  for (const auto& entry : fs::directory_iterator(vault)) {
    std::string name = entry.path().filename().string();
    // Any entry whose name does not start with "." means the vault is in use and nothing is
    // seeded. Dot-named entries are ignored.
    if (name.empty() || name.front() != '.') return false;
  }
  create(parse_json(read_file(starter_agenda_path())));
  return true;
}

bool seed_starter_vault(const CreateConference& create) {
  const char* env = std::getenv("MARQUILL_SEED_STARTER");
  std::string value = env ? env : "";
  // "1" forces seeding and "0" forbids it. An unset or any other value defers to is_packaged.
  bool run = value == "1" || (value != "0" && is_packaged());
  if (!run) return false;
  return seed_first_run(BASE_DIR, create);
}

}  // namespace marquill
