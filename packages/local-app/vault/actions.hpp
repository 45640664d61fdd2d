#pragma once
// Action items: Markdown checkbox lines such as "- [ ] mail the speaker".
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex.hpp"

namespace marquill {

// Optional indentation, a "-" or "*" bullet, a checkbox [ ], [x] or [X], the text.
extern const Regex ACTION_RE;

struct ActionItem {
  std::string text;  // trimmed
  bool done = false;
  bool operator==(const ActionItem&) const = default;
};

// The action items of a text, line by line; a checkbox with no text is a
// placeholder and is skipped.
std::vector<ActionItem> parse_actions(std::string_view text);

}  // namespace marquill
