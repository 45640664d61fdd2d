#pragma once
// Unicode-aware text helpers (ICU underneath): UTF-8 decoding, full
// lower-casing, printability and the whitespace set used for trimming
// values that arrive from outside.
#include <optional>
#include <string>
#include <string_view>

namespace marquill {

// Decodes the code point at byte offset `pos` and advances `pos` past it.
// An ill-formed sequence gives std::nullopt and advances past its first byte.
std::optional<char32_t> next_code_point(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

// Full, locale-independent Unicode lower-casing (U+0130 becomes "i" and a
// combining dot, U+212A KELVIN SIGN becomes "k", final sigma handled).
// Ill-formed bytes become U+FFFD.
std::string unicode_lower(std::string_view utf8);

// False for control, format, surrogate, private-use and unassigned code
// points and for every separator except the plain space.
bool is_printable(char32_t cp);

// White space in the Unicode sense: ASCII blanks, U+001C..U+001F, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_space(char32_t cp);

// Removes Unicode white space from both ends.
std::string trim_unicode(std::string_view utf8);

// The first `count` code points (the whole text when it is shorter).
std::string utf8_prefix(std::string_view utf8, std::size_t count);

}  // namespace marquill
