// Any bytes parse as a note, and a rebuilt note parses back to the same
// front matter, title and sections.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vault/note_format.hpp"

using namespace marquill;

namespace {

// Sections with absent ones read as empty: a rebuilt note writes every heading.
Sections all_sections(const Sections& sections) {
  Sections out;
  for (auto name : CANON_SECTIONS) {
    auto it = sections.find(std::string(name));
    out[std::string(name)] = it == sections.end() ? std::string() : it->second;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParsedNote first = parse_note(text);
  std::string rebuilt = build_note(first);
  ParsedNote second = parse_note(rebuilt);
  if (second.frontmatter != first.frontmatter || second.title != first.title || all_sections(second.sections) != all_sections(first.sections))
    std::abort();
  if (build_note(second) != rebuilt) std::abort();  // the written form is a fixed point
  (void)strip_private(text);
  return 0;
}
