// Manifest normalization and validation never fail on a JSON object, and
// normalizing twice equals normalizing once.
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
  json once = normalize_manifest(input);
  if (normalize_manifest(once) != once) std::abort();
  if (result["ok"].get<bool>() != result["errors"].empty()) std::abort();
  (void)dump_pretty(once);
  return 0;
}
