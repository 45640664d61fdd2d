/*
 * Derives the config and chat paths from one resolved vault folder, so every derived path sits
 * under the same BASE_DIR.
 */
#include "server/process.hpp"

#include "platform/files.hpp"

namespace marquill {

void set_vault(const fs::path& vault) {
  // BASE_DIR is set first because every following path is built from it.
  BASE_DIR = resolve_path(vault);
  CONFIG_DIR = BASE_DIR / ".marquill";
  SETTINGS_PATH = CONFIG_DIR / "settings.json";
  CHAT_HISTORY_DIR = BASE_DIR / ".chat";
  CHAT_HISTORY_PATH = CHAT_HISTORY_DIR / "concierge.jsonl";
  CHAT_SESSION_ID_PATH = CHAT_HISTORY_DIR / "concierge.session-id";
  CHAT_ARCHIVE_DIR = CHAT_HISTORY_DIR / "archive";
}

}  // namespace marquill
