// Debrief text: finding the action section and keying its items never fail
// on any bytes, and a key holds none of the characters keying removes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "agenda/debrief_sync.hpp"
#include "vault/actions.hpp"

using namespace marquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string section = detail::extract_md_section(text, DEBRIEF_ACTION_HEADINGS);
  if (section.size() > text.size()) std::abort();
  for (const ActionItem& item : parse_actions(section)) {
    const std::string key = detail::norm_action(item.text);
    if (key.find_first_of("*`_") != std::string::npos) std::abort();
    if (!key.empty() && std::string_view(".!,;: ").find(key.back()) != std::string_view::npos) std::abort();
    if (key.find("  ") != std::string::npos) std::abort();
  }
  return 0;
}
