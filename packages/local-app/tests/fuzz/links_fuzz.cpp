// Link harvesting never fails, and merging into an empty Links body keeps
// every harvested link.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vault/links.hpp"

using namespace marquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto links = extract_links(text);
  auto merged = merge_links_into_section(text, std::string());
  for (const auto& link : links) {
    if (link.empty()) std::abort();
    if (!merged || merged->find("- " + link) == std::string::npos) std::abort();
  }
  // Merging the same notes again adds nothing.
  if (merged && merge_links_into_section(text, *merged) != merged) std::abort();
  return 0;
}
