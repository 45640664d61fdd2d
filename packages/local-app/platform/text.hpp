#pragma once
// Small text helpers shared by the parsers.
#include <string>
#include <string_view>
#include <vector>

namespace marquill {

// Whitespace as Python's str.strip() sees it for ASCII text: space, \t, \n, \r, \v, \f.
bool is_blank(char c);
std::string trim(std::string_view s);
std::string_view trim_view(std::string_view s);
std::string trim_left(std::string_view s);
std::string trim_right(std::string_view s);
// Removes any of `chars` from both ends.
std::string strip_chars(std::string_view s, std::string_view chars);
// ASCII lower-casing (bytes outside A-Z unchanged).
std::string ascii_lower(std::string_view s);
// Splits on every occurrence of `sep` (an empty text gives one empty piece).
std::vector<std::string> split(std::string_view s, char sep);
// The same pieces as views into `s` (valid while `s` is).
std::vector<std::string_view> split_views(std::string_view s, char sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);

}  // namespace marquill
