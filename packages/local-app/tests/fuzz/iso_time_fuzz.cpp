// ISO 8601 times: any text parses or is refused without failing, and a
// parsed time formats to a text that parses back to the same time.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/iso_time.hpp"

using namespace marquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = parse_iso_time(text);
  if (!parsed) return 0;
  for (const int minutes : {0, 1440, -1440}) {
    const IsoTime shifted = shift_wall_clock(*parsed, std::chrono::minutes{minutes});
    std::string formatted;
    try {
      formatted = format_iso_time(shifted);
    } catch (const std::out_of_range&) {
      continue;  // moved past year 9999 or before year 1
    }
    const auto again = parse_iso_time(formatted);
    if (!again || again->local != shifted.local || again->offset != shifted.offset) std::abort();
  }
  return 0;
}
