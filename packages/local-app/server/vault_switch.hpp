#pragma once
// Pointing the app at another vault: the choice is remembered in the app
// state and the process restarts into it.
#include <string>

#include "http/request.hpp"

namespace marquill {

// Puts `path` first in `recents` (at most 8, no duplicates), makes it
// `current_vault`, and rewrites the whole state object, other keys included.
// Serialised within the process, so simultaneous switches lose no entry.
void set_current_vault(const std::string& path);

// POST /api/vault/switch
Response post_vault_switch(const Request& request);

// After a short wait, restarts into the stored vault: the installed layout
// starts its desktop launcher again; otherwise the process re-executes
// itself with the same arguments and MARQUILL_PORT pinned to `port`. Any failure ends the
// process with status 0. Returns at once.
void request_vault_relaunch(unsigned short port);

}  // namespace marquill
