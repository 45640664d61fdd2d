// Manifest normalization and validation never fail on a JSON object, and
// normalizing a manifest that validates (one that can be stored) again
// changes nothing. An invalid one may change: a blank speaker name or event
// id, which validation refuses, is filled from the key or title next time.
#include <cstdint>
#include <cstdlib>

#include "agenda/agenda_manifest.hpp"
#include "platform/json.hpp"

using namespace marquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  json input = json::parse(data, data + size, nullptr, false);
  if (input.is_discarded()) return 0;
  json result = validate_manifest(input);
  if (!input.is_object()) {
    if (result["ok"] != false) std::abort();
    return 0;
  }
  const json& once = result["manifest"];
  if (once != normalize_manifest(input)) std::abort();
  if (result["ok"].get<bool>() != result["errors"].empty()) std::abort();
  if (result["ok"].get<bool>() && normalize_manifest(once) != once) std::abort();
  (void)dump_pretty(once);
  return 0;
}
