#pragma once
// The quoted form of a value inside a message: single quotes, or double
// quotes when the text holds a single quote and no double quote; inside,
// backslash and the enclosing quote are escaped, tab, line feed and
// carriage return read \t \n \r, other non-printable characters \xhh,
// \uhhhh or \Uhhhhhhhh, and everything else (non-ASCII letters included)
// stands as it is. Ill-formed UTF-8 bytes are written as \xhh.
#include <string>
#include <string_view>

namespace marquill {

std::string quote_text(std::string_view text);

}  // namespace marquill
