/*
 * Builds the quoted, escaped form of a text for messages. It decodes the UTF-8 one code point at a
 * time and chooses an escape for each.
 */
#include "platform/quoted_text.hpp"

#include <cstdio>

#include "platform/unicode.hpp"

namespace marquill {

namespace {

void append_hex_escape(std::string& out, char kind, unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%c%0*x", kind, digits, value);
  out += buf;
}

}  // namespace

std::string quote_text(std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  // Example: it's holds only a single quote and is written as "it's". A text holding both kinds of
  // quote keeps single quotes and escapes its own single quotes.
  const char quote = (has_single && !has_double) ? '"' : '\'';

  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const auto cp = next_code_point(text, pos);
    if (!cp) {
      // The byte that failed to decode is written by its own value. next_code_point has already
      // moved pos one byte on.
      append_hex_escape(out, 'x', static_cast<unsigned char>(text[at]), 2);
      continue;
    }
    const char32_t c = *cp;
    if (c == U'\\') {
      out += "\\\\";
    } else if (c == static_cast<char32_t>(quote)) {
      out += '\\';
      out += quote;
    } else if (c == U'\t') {
      out += "\\t";
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (!is_printable(c)) {
      if (c < 0x100)
        append_hex_escape(out, 'x', c, 2);
      else if (c < 0x10000)
        append_hex_escape(out, 'u', c, 4);
      else
        append_hex_escape(out, 'U', c, 8);
    } else {
      // Printable characters are copied as their original bytes rather than re-encoded.
      out.append(text.substr(at, pos - at));
    }
  }
  out += quote;
  return out;
}

}  // namespace marquill
