/*
 * Describes the served vault for the UI: its path, the resolved default, the channel, the recent
 * vaults other than the current one, and whether MARQUILL_DIR fixes the choice.
 */
#include "server/vault_routes.hpp"

#include <cstdlib>

#include "platform/files.hpp"
#include "server/app_state.hpp"
#include "server/process.hpp"

namespace marquill {

json vault_payload() {
  json recents = json::array();
  for (const auto& entry : vault_recents())
    if (entry != BASE_DIR.string()) recents.push_back(entry);
  // Only a non-empty MARQUILL_DIR counts as pinned, matching how resolve_base_dir treats an empty
  // one.
  const char* pinned = std::getenv("MARQUILL_DIR");
  return json{{"current", BASE_DIR.string()},
              {"default", resolve_path(DEFAULT_VAULT).string()},
              {"channel", app_channel()},
              {"recents", recents},
              {"env_pinned", pinned != nullptr && *pinned != '\0'}};
}

Response get_vault(const Request&) { return Response::json_body(vault_payload()); }

}  // namespace marquill
