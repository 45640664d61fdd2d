/*
 * Byte-level string helpers for ASCII whitespace trimming, lower-casing, splitting and joining.
 * They compare single bytes only, so the bytes of multi-byte UTF-8 characters never count as
 * blanks or letters.
 */
#include "platform/text.hpp"

namespace marquill {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trim_left(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && is_blank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string trim_right(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && is_blank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// Both ends are scanned on the view, so no copy is made. An all-blank text gives an empty view.
std::string_view trim_view(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

std::string strip_chars(std::string_view s, std::string_view chars) {
  std::size_t b = s.find_first_not_of(chars);
  // When every byte is in `chars`, the result is empty. An empty `chars` returns the text whole.
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(chars);
  return std::string(s.substr(b, e - b + 1));
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  for (std::string_view piece : split_views(s, sep)) out.emplace_back(piece);
  return out;
}

std::vector<std::string_view> split_views(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    // Each separator closes one piece, and the rest after the last separator is always pushed.
    // Example: "a,,b" gives "a", "", "b", and "a," gives "a", "".
    std::size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// substr clamps to the text's length, so a prefix longer than the text simply fails to compare
// equal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view s, std::string_view suffix) {
  // The size check comes first because substr throws when its start lies beyond the end.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace marquill
