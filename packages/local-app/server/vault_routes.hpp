#pragma once
// The vault this process serves: its description.
#include "http/request.hpp"
#include "platform/json.hpp"

namespace marquill {

json vault_payload();
Response get_vault(const Request& request);

}  // namespace marquill
