// The route table: method, path, same-origin guard, handler (and a body cap
// where a route carries files). Paths match exactly as received, without the
// query; `<name>` is a module-name segment. GET paths no route takes fall
// through to the static files.
#include "server/routes.hpp"

#include "server/asset_routes.hpp"
#include "server/conf_doc_routes.hpp"
#include "server/conference_routes.hpp"
#include "server/note_routes.hpp"
#include "server/schedule_routes.hpp"
#include "server/static_files.hpp"
#include "server/vault_routes.hpp"
#include "server/vault_switch.hpp"

namespace marquill {

namespace {

// No origin check. It is used by every GET route and by the module state and result routes.
const Guard OPEN{};
// The four guarding values differ only in the message text they carry for a refused request.
const Guard SAME_ORIGIN{true, "Requests must originate in marquill."};
const Guard SCHEDULE_ORIGIN{true, "Schedule requests must originate in marquill."};
const Guard SIGN_IN_ORIGIN{true, "Sign-in requests must originate in marquill."};
const Guard IMPORT_ORIGIN{true, "Import requests must originate in marquill."};

// Routes whose features are not built yet answer like unknown paths.
Response not_built(const Request& request) {
  // GET answers plain text, the same form as the static-file fallback's 404, while other methods
  // get the JSON error form.
  if (request.method == "GET") return Response::text("not found", 404);
  return Response::error("not found", 404);
}

}  // namespace

// A function-local static is built once, on the first call; that initialisation is thread-safe,
// and the table lives for the rest of the process. Order matters only within one method. Only POST
// /api/asset raises the body cap, to ASSET_BODY_LIMIT; every other route uses the default from
// Route.
const std::vector<Route>& route_table() {
  static const std::vector<Route> table = {
      // GET
      {"GET", "/favicon.ico", OPEN, favicon},
      {"GET", "/api/conferences", OPEN, get_conferences},
      {"GET", "/api/vault", OPEN, get_vault},
      {"GET", "/api/conference", OPEN, get_conference},
      {"GET", "/api/actions", OPEN, get_actions},
      {"GET", "/api/note", OPEN, get_note},
      {"GET", "/api/files", OPEN, get_files},
      {"GET", "/api/conf-doc", OPEN, get_conf_doc},
      {"GET", "/api/chat/history", OPEN, not_built},
      {"GET", "/api/settings", OPEN, not_built},
      {"GET", "/api/chat/providers", OPEN, not_built},
      {"GET", "/api/chat/chatgpt/models", OPEN, not_built},
      {"GET", "/api/private", OPEN, not_built},
      {"GET", "/api/transcription/status", OPEN, not_built},
      {"GET", "/api/chat/threads", OPEN, not_built},
      {"GET", "/assets", OPEN, get_asset},
      {"GET", "/api/module/<name>/events", OPEN, not_built},
      {"GET", "/api/module/<name>/state", OPEN, not_built},

      // PUT
      {"PUT", "/api/conf-doc", SAME_ORIGIN, put_conf_doc},
      {"PUT", "/api/module/<name>/state", OPEN, not_built},
      {"PUT", "/api/note", SAME_ORIGIN, put_note},

      // POST
      {"POST", "/api/conference/schedule", SCHEDULE_ORIGIN, post_conference_schedule},
      {"POST", "/api/chat/chatgpt/login", SIGN_IN_ORIGIN, not_built},
      {"POST", "/api/chat/chatgpt/logout", SIGN_IN_ORIGIN, not_built},
      {"POST", "/api/chat", SAME_ORIGIN, not_built},
      {"POST", "/api/chat/session", SAME_ORIGIN, not_built},
      {"POST", "/api/chat/global", SAME_ORIGIN, not_built},
      {"POST", "/api/settings", SAME_ORIGIN, not_built},
      {"POST", "/api/settings/test", SAME_ORIGIN, not_built},
      {"POST", "/api/private/setup", SAME_ORIGIN, not_built},
      {"POST", "/api/vault/switch", SAME_ORIGIN, post_vault_switch},
      {"POST", "/api/import", IMPORT_ORIGIN, not_built},
      {"POST", "/api/conference/validate", SAME_ORIGIN, post_conference_validate},
      {"POST", "/api/conferences", SAME_ORIGIN, post_conferences},
      {"POST", "/api/transcription/file", SAME_ORIGIN, not_built},
      {"POST", "/api/transcription/record/start", SAME_ORIGIN, not_built},
      {"POST", "/api/transcription/record/stop", SAME_ORIGIN, not_built},
      {"POST", "/api/chat/archive", SAME_ORIGIN, not_built},
      {"POST", "/api/chat/resume", SAME_ORIGIN, not_built},
      {"POST", "/api/module/<name>/result", OPEN, not_built},
      {"POST", "/api/asset", SAME_ORIGIN, post_asset, ASSET_BODY_LIMIT},
  };
  // Callers share this one table by reference, and it is never rebuilt.
  return table;
}

}  // namespace marquill
