/*
 * Converts between UTF-8 bytes and code points and classifies code points, with ICU for decoding,
 * lower-casing and character types. next_code_point is the common step: trim_unicode and
 * utf8_prefix walk the text with it. Because an ill-formed byte is consumed one at a time, every
 * scan keeps moving forward.
 */
#include "platform/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace marquill {

std::optional<char32_t> next_code_point(std::string_view utf8, std::size_t& pos) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  auto i = static_cast<int32_t>(pos);
  const int32_t start = i;
  UChar32 c = 0;
  U8_NEXT(s, i, length, c);
  if (c < 0) {
    // U8_NEXT may consume several bytes of a broken sequence. Resetting to one byte past the start
    // lets a caller handle each bad byte on its own.
    pos = static_cast<std::size_t>(start) + 1;
    return std::nullopt;
  }
  pos = static_cast<std::size_t>(i);
  return static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t cp) {
  // Each code point takes one to four bytes according to its range. Example: U+00E9 gives 0xC3
  // 0xA9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string unicode_lower(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // The root locale applies no language-specific rules, so the result is the same whatever the
  // user's locale.
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool is_printable(char32_t cp) {
  // The plain space is accepted first because its category, a space separator, would otherwise
  // reject it.
  if (cp == U' ') return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string trim_unicode(std::string_view utf8) {
  std::size_t begin = utf8.size();
  std::size_t end = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t at = pos;
    const auto cp = next_code_point(utf8, pos);
    // Ill-formed bytes count as content, not as space, so they are kept and can mark the edges of
    // the trimmed range.
    if (cp && is_unicode_space(*cp)) continue;
    // begin is set only at the first non-space character, while end moves past each later one. An
    // all-space text leaves begin at the size and end at 0, so the result is empty.
    if (begin == utf8.size()) begin = at;
    end = pos;
  }
  if (begin >= end) return {};
  return std::string(utf8.substr(begin, end - begin));
}

std::string utf8_prefix(std::string_view utf8, std::size_t count) {
  std::size_t pos = 0;
  // An ill-formed byte counts as one code point here.
  for (std::size_t n = 0; n < count && pos < utf8.size(); ++n) next_code_point(utf8, pos);
  return std::string(utf8.substr(0, pos));
}

}  // namespace marquill
