#include "vault/actions.hpp"

#include "platform/text.hpp"

namespace marquill {

// \z rather than $: a line never holds a line feed, and "$" would also
// accept one before the end.
const Regex ACTION_RE(R"(^\s*[-*]\s+\[([ xX])\]\s+(.*)\z)");

std::vector<ActionItem> parse_actions(std::string_view text) {
  std::vector<ActionItem> items;
  for (const std::string& line : split(text, '\n')) {
    auto m = ACTION_RE.find(line);
    if (!m) continue;
    std::string item_text = trim(m->groups[2].value_or(""));
    if (item_text.empty()) continue;
    items.push_back({std::move(item_text), *m->groups[1] != " "});
  }
  return items;
}

}  // namespace marquill
